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
constexpr int kBarSteps = 1000;

} // namespace

TProgressWindow::TProgressWindow(const QString& inputName, const TConversionMonitor& monitor,
                                 QWidget* parent)
    : QDialog(parent), monitor_(monitor), done_(new QLabel(this)), bar_(new QProgressBar(this)) {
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
    Refresh();
}

void TProgressWindow::Refresh() {
    const QLocale locale;
    const auto bytes = monitor_.BytesRead();
    const auto total = monitor_.Total();
    const auto seconds = static_cast<double>(std::max<qint64>(elapsed_.elapsed(), 1)) / 1000.0;
    const QString rate = tr("%1/s").arg(
        locale.formattedDataSize(static_cast<qint64>(static_cast<double>(bytes) / seconds)));
    const bool moved = std::exchange(lastBytes_, bytes) != bytes;
    const TWaitingFor waiting = monitor_.WaitingFor();
    if (total) {
        bar_->setRange(0, kBarSteps);
        bar_->setValue(int(std::min(bytes, *total) * kBarSteps / *total));
        done_->setText(tr("%1 of %2, %3")
                           .arg(locale.formattedDataSize(qint64(bytes)),
                                locale.formattedDataSize(qint64(*total)), rate));
    } else {
        bar_->setRange(0, 0);
        done_->setText(tr("%1, %2").arg(locale.formattedDataSize(qint64(bytes)), rate));
    }
    if (!moved && waiting == TWaitingFor::InputWriter) {
        done_->setText(tr("Waiting for the input's writer…"));
    } else if (!moved && waiting == TWaitingFor::OutputReader) {
        done_->setText(tr("Waiting for the output's reader…"));
    }
}

} // namespace kestrand
