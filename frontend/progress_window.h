#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

class QLabel;
class QProgressBar;

namespace kestrand {

class TConversionMonitor;

// The small window over the main window while a long conversion runs: the input's name, a
// progress bar (a busy bar when the input's size is unknown), the bytes done and the rate, and
// a Cancel button, which Esc presses too. Rejected means the user cancelled. It keeps the main
// window from input by the caller's doing, not by Qt's modality, which would also keep the
// window manager from closing the main window.
class TProgressWindow : public QDialog {
    Q_OBJECT

public:
    TProgressWindow(const QString& inputName, const TConversionMonitor& monitor, QWidget* parent);

    // What the window shows now; also called by its timer while it is open.
    void Refresh();

private:
    const TConversionMonitor& monitor_;
    QLabel* done_;
    QProgressBar* bar_;
    QElapsedTimer elapsed_;
    QTimer refresh_;
};

} // namespace kestrand
