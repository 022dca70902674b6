#include "frontend/qt/main_form.h"

#include "frontend/qt/character_limit.h"
#include "frontend/qt/conversion_task.h"
#include "frontend/qt/file_name_field.h"
#include "frontend/qt/file_name_text.h"
#include "frontend/qt/message_windows.h"
#include "frontend/qt/mnemonics.h"
#include "frontend/qt/modal_runner.h"
#include "frontend/qt/progress_window.h"
#include "transcription/signal_hand_over.h"
#include "ui_main_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QSocketNotifier>
#include <exception>
#include <utility>

namespace kestrand {

namespace {

constexpr int kMarkerLimit = 4;
// The designer keeps only the window's size; its place on the screen is set here.
constexpr QPoint kDesignedPosition{192, 107};

std::string FileName(const QLineEdit& field) {
    return FileNameBytes(field.text()).toStdString();
}

std::string Text(const QLineEdit& field) {
    return field.text().toLocal8Bit().toStdString();
}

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
    progressDelay_.setSingleShot(true);
    progressDelay_.setInterval(kProgressDelay);
    connect(&progressDelay_, &QTimer::timeout, this, &TMainForm::ShowProgress);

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

void TMainForm::EndOnSignalsFrom(TFileDescriptor handedOver) {
    handedOverSignals_ = std::move(handedOver);
    signalNotifier_ =
        std::make_unique<QSocketNotifier>(handedOverSignals_.Get(), QSocketNotifier::Read);
    connect(signalNotifier_.get(), &QSocketNotifier::activated, this, [this] {
        unsigned char signal = 0;
        if (ReadSome(handedOverSignals_.Get(), reinterpret_cast<char*>(&signal), 1) != 1) {
            return;
        }
        signalNotifier_->setEnabled(false); // the taker hands over one signal only
        if (!task_) {
            EndByTakenSignal(signal);
        }
        endingSignal_ = signal;
        task_->Cancel();
    });
}

void TMainForm::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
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

void TMainForm::closeEvent(QCloseEvent* event) {
    if (task_) {
        event->ignore();
        closeWhenStopped_ = true;
        task_->Cancel();
        return;
    }
    QDialog::closeEvent(event);
}

// A file dropped anywhere but on the output field (which takes it itself) is the input.
void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    if (!task_ && !LocalFileOf(*event->mimeData()).isEmpty()) {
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
    TConversionRequest request{FileName(*ui_->InputFilename), FileName(*ui_->Outputfilename),
                               Text(*ui_->BeforeCtrl), Text(*ui_->AfterCtrl)};
    focusedBeforeTask_ = focusWidget();
    try {
        task_ = std::make_unique<TConversionTask>(std::move(request));
        // Queued: the outcome comes from the conversion's thread.
        connect(task_.get(), &TConversionTask::Finished, this, &TMainForm::ConversionFinished,
                Qt::QueuedConnection);
        task_->Start();
    } catch (const std::exception& failure) { // no thread or no wake-up descriptor to be had
        task_.reset();
        ShowMessage(modalRunner_, this, FailureMessage(ApplicationName(), failure.what()));
        return;
    }
    SetBusy(true);
    progressDelay_.start();
}

void TMainForm::ConversionFinished(const TConversionOutcome& outcome) {
    progressDelay_.stop();
    if (std::exchange(progress_, nullptr)) {
        // Without a window manager the keyboard would stay with the progress window gone.
        activateWindow();
    }
    task_.reset();
    SetBusy(false);
    if (endingSignal_ != 0) {
        EndByTakenSignal(endingSignal_);
    }
    if (closeWhenStopped_) {
        close();
        return;
    }
    if (focusedBeforeTask_ != nullptr) {
        focusedBeforeTask_->setFocus(Qt::OtherFocusReason);
    }
    if (const auto message = MessageAfter(outcome, ApplicationName())) {
        ShowMessageAndMoveFocus(*message);
    }
}

void TMainForm::ShowProgress() {
    progress_ =
        std::make_unique<TProgressWindow>(ui_->InputFilename->text(), task_->Monitor(), this);
    connect(progress_.get(), &QDialog::rejected, this, [this] { task_->Cancel(); });
    progress_->show();
    progress_->activateWindow();
}

// The controls go grey while a conversion runs, so nothing seems to take input that does not.
void TMainForm::SetBusy(bool busy) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             ui_->InputFilename, ui_->Outputfilename, ui_->BeforeCtrl, ui_->AfterCtrl,
             ui_->SelInputFileButton, ui_->SelOutputFileButton, ui_->OKButton, ui_->CancelButton}) {
        control->setEnabled(!busy);
    }
    if (busy) {
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
}

void TMainForm::ShowMessageAndMoveFocus(const TMessage& message) {
    ShowMessage(modalRunner_, this, message);
    if (QLineEdit* field = FieldWidget(message.Focus)) {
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
