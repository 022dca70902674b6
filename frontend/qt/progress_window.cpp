/*
 * Shows how far a running conversion has come. A timer calls Refresh every 100 milliseconds; it
 * reads the monitor's figures and the seconds since the window was built, lets report_ turn them
 * into a bar position and a text, and puts both into the widgets. The monitor is held by
 * reference, so it must outlive the window. Cancel only rejects the dialog; stopping the
 * conversion is left to whoever listens for that.
 */
#include "frontend/qt/progress_window.h"

#include "transcription/conversion_monitor.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QVBoxLayout>
#include <utility>

namespace kestrand {

namespace {

constexpr int kRefreshMilliseconds = 100;

std::string DataSize(std::uint64_t bytes) {
    return QLocale().formattedDataSize(static_cast<qint64>(bytes)).toStdString();
}

} // namespace

TProgressWindow::TProgressWindow(const QString& inputName, const TConversionMonitor& monitor,
                                 QWidget* parent)
    : QDialog(parent), monitor_(monitor), done_(new QLabel(this)), bar_(new QProgressBar(this)),
      report_(DataSize) {
    setWindowTitle(tr("Converting"));
    auto* name = new QLabel(inputName, this);
    name->setObjectName("InputName");
    done_->setObjectName("Done");
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addWidget(bar_);
    layout->addWidget(done_);
    layout->addWidget(buttons);
    elapsed_.start();
    connect(&refresh_, &QTimer::timeout, this, &TProgressWindow::Refresh);
    refresh_.start(kRefreshMilliseconds);
    // Fills the widgets at once, as the first timer tick comes only after a full interval.
    Refresh();
}

void TProgressWindow::Refresh() {
    const auto seconds = static_cast<double>(elapsed_.elapsed()) / 1000.0;
    const TProgressReport::TView view =
        report_.Next(monitor_.BytesRead(), monitor_.Total(), monitor_.WaitingFor(), seconds);
    if (view.BarStep) {
        bar_->setRange(0, TProgressReport::kBarSteps);
        bar_->setValue(*view.BarStep);
    } else {
        // An empty range, 0 to 0, makes a QProgressBar show busy movement instead of a share done.
        bar_->setRange(0, 0);
    }
    done_->setText(QString::fromStdString(view.Text));
}

} // namespace kestrand
