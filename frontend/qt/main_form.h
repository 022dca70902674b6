#pragma once

#include "frontend/outcome.h"
#include "frontend/qt/save_chooser.h"
#include "transcription/file_descriptor.h"

#include <QDialog>
#include <QFileDialog>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <memory>

class QLineEdit;
class QSocketNotifier;

namespace Ui {
class TMainForm;
}

namespace kestrand {

class TConversionTask;
class TModalRunner;
class TProgressWindow;

// How long a conversion runs before its progress window shows; shorter ones show none.
inline constexpr std::chrono::milliseconds kProgressDelay{500};

// The one window: the four fields of a conversion, the two file choosers, OK and Cancel.
// OK starts the conversion on a thread of its own and returns: the window keeps answering,
// its fields and buttons disabled, until the conversion has ended and its notice shows. Esc
// or the close control meanwhile cancel it and close the window once it has stopped.
class TMainForm : public QDialog {
    Q_OBJECT

public:
    explicit TMainForm(TModalRunner& modalRunner, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Fills the input field, as a file handed to the program does.
    void SetInputFile(const QString& name);

    // Reads termination signals from `handedOver` (see HandFirstSignalOver): a conversion
    // still running is cancelled, and once it has stopped the process ends by the signal.
    void EndOnSignalsFrom(TFileDescriptor handedOver);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void SelInputFileButtonClick();
    void SelOutputFileButtonClick();
    void CancelButtonClick();
    void OKButtonClick();

private:
    void Choose(QFileDialog& chooser, const QString& title, QFileDialog::AcceptMode acceptMode,
                QFileDialog::FileMode fileMode, QLineEdit& field);
    void ConversionFinished(const TConversionOutcome& outcome);
    void ShowProgress();
    void SetBusy(bool busy);
    void ShowMessageAndMoveFocus(const TMessage& message);
    QLineEdit* FieldWidget(TField field);

    TModalRunner& modalRunner_;
    QFileDialog OpenInputDlg;
    TSaveChooser SaveOutputDlg;
    std::unique_ptr<Ui::TMainForm> ui_;
    TFileDescriptor handedOverSignals_;
    std::unique_ptr<QSocketNotifier> signalNotifier_; // goes before the descriptor it watches
    // The running conversion, if any; its progress window goes first, as it shows the task's
    // monitor.
    std::unique_ptr<TConversionTask> task_;
    std::unique_ptr<TProgressWindow> progress_;
    QTimer progressDelay_;
    QPointer<QWidget> focusedBeforeTask_;
    bool closeWhenStopped_ = false;
    int endingSignal_ = 0; // a termination signal that came while the conversion ran
};

} // namespace kestrand
