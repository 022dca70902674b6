#pragma once

#include <QHash>
#include <QObject>

class QWidget;

namespace kestrand {

// The window's mnemonics: Alt+letter, with or without Shift, goes to the first control created
// that claims the letter; a label moves the focus to its field, a button is pressed. So
// "Name of &output file:" wins over "&OK" and Alt+O always moves to the output field, where Qt
// alone would alternate between the two and ignore Alt+Shift+O. Alt with a letter that no
// control claims does nothing and types nothing; neither does a claimant that is disabled.
// Controls keep their underlines.
class TMnemonics : public QObject {
public:
    // Watches the key presses that reach `window` and its controls, for the window's lifetime.
    explicit TMnemonics(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QHash<int, QWidget*> claimants_; // by Qt key code of the letter
};

} // namespace kestrand
