#include "frontend/main_form.h"

#include "frontend/character_limit.h"
#include "frontend/message_windows.h"
#include "frontend/mnemonics.h"
#include "frontend/modal_runner.h"

#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>

namespace kestrand {

namespace {

constexpr int kMarkerLimit = 4;
constexpr QPoint kDesignedPosition{192, 107};

std::string FileName(const QLineEdit& field) {
    return QFile::encodeName(field.text()).toStdString();
}

std::string Text(const QLineEdit& field) {
    return field.text().toLocal8Bit().toStdString();
}

// The busy cursor for as long as a conversion runs, failure or not.
class TBusyCursor {
public:
    TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

} // namespace

TMainForm::TMainForm(TModalRunner& modalRunner, QWidget* parent)
    : QDialog(parent), modalRunner_(modalRunner), OpenInputDlg(this),
      SaveOutputDlg(modalRunner, this) {
    // The design's font is a Windows one; take the closest in width, so the captions fit the
    // design's geometry.
    QFont::insertSubstitutions("MS Sans Serif",
                               {"Liberation Sans", "Arimo", "Arial", "Helvetica", "Nimbus Sans"});
    setupUi(this);
    move(kDesignedPosition);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size());
    GiveMnemonicsToFirstClaimants(*this);
    new TCharacterLimit(*BeforeCtrl, kMarkerLimit);
    new TCharacterLimit(*AfterCtrl, kMarkerLimit);
    InputFilename->setFocus();

    connect(SelInputFileButton, &QPushButton::clicked, this, &TMainForm::SelInputFileButtonClick);
    connect(SelOutputFileButton, &QPushButton::clicked, this, &TMainForm::SelOutputFileButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TMainForm::CancelButtonClick);
    connect(OKButton, &QPushButton::clicked, this, &TMainForm::OKButtonClick);
}

void TMainForm::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        CancelButton->click();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // No button is the default: Enter presses only the button that has the focus.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            button->click();
        }
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TMainForm::SelInputFileButtonClick() {
    Choose(OpenInputDlg, "Name of ANSI or ASCII file", QFileDialog::AcceptOpen,
           QFileDialog::ExistingFile, *InputFilename);
}

void TMainForm::SelOutputFileButtonClick() {
    Choose(SaveOutputDlg, "Name of Target Project File", QFileDialog::AcceptSave,
           QFileDialog::AnyFile, *Outputfilename);
}

// Runs a chooser with Qt's own dialog and exactly the given settings; a confirmed choice fills
// the field with its full name, a cancelled one changes nothing.
void TMainForm::Choose(QFileDialog& chooser, const QString& title,
                       QFileDialog::AcceptMode acceptMode, QFileDialog::FileMode fileMode,
                       QLineEdit& field) {
    chooser.setWindowTitle(title);
    chooser.setOptions(QFileDialog::DontUseNativeDialog);
    chooser.setAcceptMode(acceptMode);
    chooser.setFileMode(fileMode);
    if (modalRunner_.Run(chooser) == QDialog::Accepted) {
        field.setText(chooser.selectedFiles().value(0));
    }
}

void TMainForm::CancelButtonClick() {
    close();
}

// A failure of the files leaves this handler on purpose: the application's failure display
// shows it, and no notice or focus move follows.
void TMainForm::OKButtonClick() {
    const TConversionRequest request{FileName(*InputFilename), FileName(*Outputfilename),
                                     Text(*BeforeCtrl), Text(*AfterCtrl)};
    const TNotice notice = [&] {
        TBusyCursor busy;
        return RunConversion(request);
    }();
    ShowNotice(modalRunner_, this, notice.Kind, QString::fromLocal8Bit(notice.Text));
    if (QWidget* field = FieldWidget(notice.Focus)) {
        field->setFocus();
    }
}

QWidget* TMainForm::FieldWidget(TField field) {
    switch (field) {
    case TField::InputFilename:
        return InputFilename;
    case TField::Outputfilename:
        return Outputfilename;
    case TField::BeforeCtrl:
        return BeforeCtrl;
    case TField::AfterCtrl:
        return AfterCtrl;
    case TField::None:
        break;
    }
    return nullptr;
}

} // namespace kestrand
