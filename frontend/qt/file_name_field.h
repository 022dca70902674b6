#pragma once

#include <QValidator>

class QLineEdit;
class QMimeData;

namespace kestrand {

// The path of the one local file that a drag or a paste carries, as FileNameText gives it;
// empty when it carries anything else.
QString LocalFileOf(const QMimeData& data);

// Makes a name field take files as a desktop hands them over: a local file dropped on it
// fills it with the file's path, and a file:// URI pasted into it becomes that path.
class TFileNameField : public QValidator {
public:
    // Becomes the validator and a filter of `edit`'s drags.
    explicit TFileNameField(QLineEdit& edit);

    State validate(QString& text, int& cursor) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit& edit_;
};

} // namespace kestrand
