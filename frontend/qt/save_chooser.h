#pragma once

#include <QFileDialog>

namespace kestrand {

class TModalRunner;

// The save chooser: asks before accepting an existing file (Qt's own confirmation) and refuses
// a read-only one. Read-only is told from the permission bits, since to root every file looks
// writable.
class TSaveChooser : public QFileDialog {
    Q_OBJECT

public:
    TSaveChooser(TModalRunner& modalRunner, QWidget* parent);

    void accept() override;

private:
    TModalRunner& modalRunner_;
};

} // namespace kestrand
