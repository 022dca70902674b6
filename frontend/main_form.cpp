#include "frontend/main_form.h"

#include "frontend/background_conversion.h"
#include "frontend/character_limit.h"
#include "frontend/file_name_field.h"
#include "frontend/message_windows.h"
#include "frontend/mnemonics.h"
#include "frontend/modal_runner.h"
#include "ui_main_form.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <exception>

namespace kestrand {

namespace {

constexpr int kMarkerLimit = 4;
// The designer keeps only the window's size; its place on the screen is set here.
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
    TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::BusyCursor); }
    ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

template <class... TCases> struct TOverloaded : TCases... { using TCases::operator()...; };

} // namespace

TMainForm::TMainForm(TModalRunner& modalRunner, QWidget* parent)
    : QDialog(parent), modalRunner_(modalRunner), OpenInputDlg(this),
      SaveOutputDlg(modalRunner, this), ui_(std::make_unique<Ui::TMainForm>()) {
    // The design's font is a Windows one; take the closest in width, so the captions fit the
    // design's geometry.
    QFont::insertSubstitutions("MS Sans Serif",
                               {"Liberation Sans", "Arimo", "Arial", "Helvetica", "Nimbus Sans"});
    ui_->setupUi(this);
    move(kDesignedPosition);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size());
    setAcceptDrops(true);
    new TMnemonics(*this);
    new TCharacterLimit(*ui_->BeforeCtrl, kMarkerLimit);
    new TCharacterLimit(*ui_->AfterCtrl, kMarkerLimit);
    new TFileNameField(*ui_->InputFilename);
    new TFileNameField(*ui_->Outputfilename);
    ui_->SelInputFileButton->setAccessibleName(tr("Search for the input file"));
    ui_->SelOutputFileButton->setAccessibleName(tr("Search for the output file"));
    ui_->InputFilename->setFocus();

    connect(ui_->SelInputFileButton, &QPushButton::clicked, this,
            &TMainForm::SelInputFileButtonClick);
    connect(ui_->SelOutputFileButton, &QPushButton::clicked, this,
            &TMainForm::SelOutputFileButtonClick);
    connect(ui_->CancelButton, &QPushButton::clicked, this, &TMainForm::CancelButtonClick);
    connect(ui_->OKButton, &QPushButton::clicked, this, &TMainForm::OKButtonClick);
}

TMainForm::~TMainForm() = default;

void TMainForm::SetInputFile(const QString& name) {
    ui_->InputFilename->setText(name);
}

void TMainForm::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        ui_->CancelButton->click();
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

// A file dropped anywhere but on the output field (which takes it itself) is the input.
void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    if (!LocalFileOf(*event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void TMainForm::dropEvent(QDropEvent* event) {
    const QString path = LocalFileOf(*event->mimeData());
    if (!path.isEmpty()) {
        SetInputFile(path);
        event->acceptProposedAction();
    }
}

void TMainForm::SelInputFileButtonClick() {
    Choose(OpenInputDlg, "Name of ANSI or ASCII file", QFileDialog::AcceptOpen,
           QFileDialog::ExistingFile, *ui_->InputFilename);
}

void TMainForm::SelOutputFileButtonClick() {
    Choose(SaveOutputDlg, "Name of Target Project File", QFileDialog::AcceptSave,
           QFileDialog::AnyFile, *ui_->Outputfilename);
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
    QWidget* const focused = focusWidget();
    if (modalRunner_.Run(chooser) == QDialog::Accepted) {
        field.setText(chooser.selectedFiles().value(0));
    }
    // Qt's chooser, left with Enter from its completion list, leaves that list open as a popup
    // that takes the next click or key: close it, and give the focus back to where it was.
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
    }
    if (focused != nullptr) {
        focused->setFocus(Qt::OtherFocusReason);
    }
}

void TMainForm::CancelButtonClick() {
    close();
}

void TMainForm::OKButtonClick() {
    const TConversionRequest request{FileName(*ui_->InputFilename), FileName(*ui_->Outputfilename),
                                     Text(*ui_->BeforeCtrl), Text(*ui_->AfterCtrl)};
    QWidget* const focused = focusWidget();
    TBackgroundResult result;
    try {
        const TBusyCursor busy;
        result = ConvertInBackground(request, *this, modalRunner_);
    } catch (const std::exception& failure) { // no thread or no wake-up descriptor to be had
        ShowFailure(modalRunner_, this, failure.what());
        return;
    }
    if (result.CloseRequested) {
        close();
        return;
    }
    std::visit(TOverloaded{
                   [this](const TNotice& notice) { ShowNoticeAndMoveFocus(notice); },
                   [this](const TConversionFailure& failure) {
                       ShowFailure(modalRunner_, this, failure.Text, failure.Reason);
                   },
                   [focused](TConversionCancelledByUser) {
                       if (focused != nullptr) {
                           focused->setFocus(Qt::OtherFocusReason);
                       }
                   },
               },
               result.Outcome);
}

void TMainForm::ShowNoticeAndMoveFocus(const TNotice& notice) {
    ShowNotice(modalRunner_, this, notice.Kind, QString::fromLocal8Bit(notice.Text));
    if (QLineEdit* field = FieldWidget(notice.Focus)) {
        field->setFocus(Qt::OtherFocusReason);
        // Whatever was selected there before would be replaced by the next key.
        field->deselect();
        field->end(false);
    }
}

QLineEdit* TMainForm::FieldWidget(TField field) {
    switch (field) {
    case TField::InputFilename:
        return ui_->InputFilename;
    case TField::Outputfilename:
        return ui_->Outputfilename;
    case TField::BeforeCtrl:
        return ui_->BeforeCtrl;
    case TField::AfterCtrl:
        return ui_->AfterCtrl;
    case TField::None:
        break;
    }
    return nullptr;
}

} // namespace kestrand
