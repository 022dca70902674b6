#pragma once

#include "frontend/progress_report.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdint>

class QLabel;
class QProgressBar;

namespace kestrand {

class TConversionMonitor;

// The small window over the main window while a long conversion runs: the input's name, a
// progress bar (a busy bar when the input's size is unknown), the bytes done and the rate, or
// what the conversion waits for when nothing moves, and a Cancel button, which Esc and its
// close control press too: then it is rejected. It is not modal, so the window manager can
// still close the main window; the main window disables its own controls meanwhile.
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
    TProgressReport report_;
};

} // namespace kestrand
