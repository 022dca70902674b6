/*
 * Drives the main form through key, mouse, drop and close events and checks focus, fields,
 * messages and files. QtTest runs the private slots, with init and cleanup around each data row; a
 * slot ending in _data fills the rows for its namesake. One scripted runner, made in main and
 * shared by the application and the form, answers modal dialogs: a test queues answers with Expect
 * before acting and reads Messages afterwards. Conversions go on beside the event loop, so a test
 * waits until OK is enabled again before it looks at results.
 */
#include "frontend/qt/application.h"
#include "frontend/qt/file_name_text.h"
#include "frontend/qt/main_form.h"
#include "frontend/qt/message_windows.h"
#include "frontend/qt/progress_window.h"
#include "scratch_folder.h"
#include "scripted_runner.h"
#include "transcription/conversion_monitor.h"
#include "transcription/file_descriptor.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <stdexcept>
#include <sys/stat.h>

namespace kestrand::testing {

class MainFormTest : public QObject {
    Q_OBJECT

public:
    explicit MainFormTest(TScriptedRunner& runner) : runner_(runner) {}

private:
    TScriptedRunner& runner_;
    // Declared before form_, so that when the test object is destroyed the form goes first and the
    // folder it works in second, the order cleanup keeps too.
    std::unique_ptr<TScratchFolder> scratch_;
    std::unique_ptr<TMainForm> form_;

    QLineEdit* Field(const char* name) { return form_->findChild<QLineEdit*>(name); }
    QPushButton* Button(const char* name) { return form_->findChild<QPushButton*>(name); }
    QString Focused() {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }

    void Fill(const QString& input, const QString& output, const QString& before = "<#",
              const QString& after = "#>") {
        // setText goes past typing and pasting. With the default markers the TAB in in.txt, code
        // 9, becomes <#9#>, so that file converts to a<#9#>b with its CR LF kept.
        Field("InputFilename")->setText(input);
        Field("Outputfilename")->setText(output);
        Field("BeforeCtrl")->setText(before);
        Field("AfterCtrl")->setText(after);
    }

    // Presses OK and waits until the conversion has ended and its notice has been shown.
    void PressOkAndWait() {
        // OK is already disabled when the click returns, so the wait that follows cannot succeed
        // on the state from before the conversion.
        QTest::mouseClick(Button("OKButton"), Qt::LeftButton);
        WaitUntilIdle();
    }
    // QTRY_VERIFY handles events while it polls, which lets the form learn that the conversion has
    // ended. On a timeout the failure is recorded and only this function returns; the calling test
    // goes on to its next line.
    void WaitUntilIdle() { QTRY_VERIFY(Button("OKButton")->isEnabled()); }

    // The progress window, once the conversion has run long enough to show it.
    TProgressWindow* Progress() { return form_->findChild<TProgressWindow*>(); }
    static QString ProgressText(TProgressWindow& progress) {
        return progress.findChild<QLabel*>("Done")->text();
    }
    static void PressCancel(TProgressWindow& progress) {
        QTest::mouseClick(progress.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel),
                          Qt::LeftButton);
    }

    // Drops `url` on `target` as a file manager does.
    static void DropUrl(QWidget* target, const QUrl& url) {
        QMimeData data;
        data.setUrls({url});
        const QPoint centre = target->rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // A target that refuses the enter event gets no drop, as in a real drag, because QVERIFY
        // returns from this helper. The failure is recorded, but the calling test still goes on.
        QVERIFY(enter.isAccepted());
        QDropEvent dropped(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        QVERIFY(dropped.isAccepted());
    }

    // Answers a file chooser by choosing `name` in the current folder, as a user typing its full
    // name and pressing Open or Save.
    static TScriptedRunner::TAnswer Choose(const QString& name) {
        // The full name is worked out when Choose is called, not when the dialog opens. The cast
        // holds only for a QFileDialog, so the answer must be queued for a chooser. accept() may
        // refuse the name, and then result() still says Rejected, which is why the result is read
        // back.
        return [full = QDir::current().absoluteFilePath(name)](QDialog& dialog) {
            static_cast<QFileDialog&>(dialog).selectFile(full);
            dialog.accept(); // the chooser's own accept, with its checks
            return dialog.result();
        };
    }

private slots:
    // As the program does: a reader that leaves is a failure to show. Here, after QtTest has
    // put its own crash handler on SIGPIPE.
    void initTestCase() { std::signal(SIGPIPE, SIG_IGN); }

    void init() {
        scratch_ = std::make_unique<TScratchFolder>();
        WriteFile("in.txt", "a\tb\r\n");
        // Clears the answers and messages of the row before by assigning to the object, since main
        // has handed this very object to the application and a new runner would go unnoticed
        // there.
        runner_ = TScriptedRunner();
        form_ = std::make_unique<TMainForm>(runner_);
        form_->show();
        form_->activateWindow();
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // focus checks need the activation to have come through.
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }

    // Runs after failed rows as well. The two checks on the runner make a dialog that no test
    // asked for, or a queued answer that no dialog fetched, fail the row, so the tests need not
    // look for either themselves.
    void cleanup() {
        QCOMPARE(runner_.Unexpected, 0);
        QVERIFY(runner_.AllAnswered());
        form_.reset();
        scratch_.reset();
    }

    void startsInTheInputFieldAndTabsThroughFieldsThenButtons() {
        QCOMPARE(Focused(), "InputFilename");
        const QStringList expected{"Outputfilename",     "BeforeCtrl",          "AfterCtrl",
                                   "SelInputFileButton", "SelOutputFileButton", "OKButton",
                                   "CancelButton",       "InputFilename"};
        QStringList visited;
        for (int step = 0; step < expected.size(); ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << Focused();
        }
        QCOMPARE(visited, expected);
        QCOMPARE(form_->windowTitle(), "Kestrand");
        QCOMPARE(form_->size(), QSize(522, 173));
        QCOMPARE(form_->minimumSize(), form_->maximumSize());
    }

    void markerFieldsTakeFourCharacters_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("expected");
        // Four bytes in UTF-8, two QChars in the QString, but one character to the limit of four.
        const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // one surrogate pair
        QTest::newRow("fifth typed is refused") << "abcd" << 4 << "e"
                                                << ""
                                                << "abcd";
        QTest::newRow("typed before a full text is refused") << "abcd" << 0 << "x"
                                                             << ""
                                                             << "abcd";
        QTest::newRow("typing up to four") << "" << 0 << "abcdef"
                                           << ""
                                           << "abcd";
        // Two characters are there, so two more fit: of 12345 only 12 goes in at the cursor,
        // between a and b.
        QTest::newRow("paste is cut to the room left") << "ab" << 1 << ""
                                                       << "12345"
                                                       << "a12b";
        // One place is left. It takes a whole pair, which makes the text five QChars long; a limit
        // counted in QChars would leave half a pair.
        QTest::newRow("paste never splits a pair")
            << "abc" << 3 << "" << smile + smile << "abc" + smile;
        QTest::newRow("pairs count as one")
            << "" << 0 << ""
            << "a" + smile + smile + smile + smile << "a" + smile + smile + smile;
    }

    void markerFieldsTakeFourCharacters() {
        QFETCH(QString, start);
        QFETCH(int, cursor);
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, expected);
        QCOMPARE(Field("BeforeCtrl")->text(), "<#");
        QCOMPARE(Field("AfterCtrl")->text(), "#>");
        for (const char* name : {"BeforeCtrl", "AfterCtrl"}) {
            QLineEdit* field = Field(name);
            field->setFocus();
            field->setText(start);
            field->setCursorPosition(cursor);
            QTest::keyClicks(field, typed);
            // The text has to come through the clipboard and Ctrl+V to take the path a user's
            // paste takes.
            if (!pasted.isEmpty()) {
                QGuiApplication::clipboard()->setText(pasted);
                QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            }
            QCOMPARE(field->text(), expected);
        }
    }

    // Each press from the field named `from`; "" as `focused` when the focus must not move.
    void mnemonicsGoToTheirControls_data() {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("chooser");
        QTest::addColumn<bool>("closes");
        const Qt::KeyboardModifiers alt = Qt::AltModifier;
        const Qt::KeyboardModifiers altShift = Qt::AltModifier | Qt::ShiftModifier;
        QTest::newRow("Alt+I") << Qt::Key_I << alt << "CancelButton"
                               << "InputFilename"
                               << "" << false;
        // "Name of &output file:" wins over "&OK", and OK is never pressed.
        QTest::newRow("Alt+O") << Qt::Key_O << alt << "CancelButton"
                               << "Outputfilename"
                               << "" << false;
        QTest::newRow("Alt+Shift+O") << Qt::Key_O << altShift << "InputFilename"
                                     << "Outputfilename"
                                     << "" << false;
        QTest::newRow("Alt+B") << Qt::Key_B << alt << "CancelButton"
                               << "BeforeCtrl"
                               << "" << false;
        QTest::newRow("Alt+A") << Qt::Key_A << alt << "CancelButton"
                               << "AfterCtrl"
                               << "" << false;
        QTest::newRow("Alt+X types nothing") << Qt::Key_X << alt << "InputFilename"
                                             << "InputFilename"
                                             << "" << false;
        QTest::newRow("Alt+Shift+X types nothing") << Qt::Key_X << altShift << "InputFilename"
                                                   << "InputFilename"
                                                   << "" << false;
        QTest::newRow("Alt+S") << Qt::Key_S << alt << "InputFilename"
                               << ""
                               << "Name of ANSI or ASCII file" << false;
        QTest::newRow("Alt+R") << Qt::Key_R << alt << "InputFilename"
                               << ""
                               << "Name of Target Project File" << false;
        QTest::newRow("Alt+Shift+R") << Qt::Key_R << altShift << "InputFilename"
                                     << ""
                                     << "Name of Target Project File" << false;
        QTest::newRow("Alt+C") << Qt::Key_C << alt << "InputFilename"
                               << ""
                               << "" << true;
    }

    void mnemonicsGoToTheirControls() {
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, from);
        QFETCH(QString, focused);
        QFETCH(QString, chooser);
        QFETCH(bool, closes);
        // Both names are valid, so that an OK pressed by mistake would start a conversion and give
        // itself away by a notice or by out.txt.
        Fill("in.txt", "out.txt");
        QString title;
        if (!chooser.isEmpty()) {
            runner_.Expect([&](QDialog& dialog) {
                title = dialog.windowTitle();
                return int(QDialog::Rejected);
            });
        }
        form_->findChild<QWidget*>(from)->setFocus();
        // Twice: Qt would alternate between claimants of the same letter.
        for (int press = 0; press < (focused.isEmpty() ? 1 : 2); ++press) {
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
            if (!focused.isEmpty()) {
                QCOMPARE(Focused(), focused);
            }
        }
        // A button's mnemonic animates the press and clicks a moment later.
        QTRY_COMPARE(title, chooser);
        // For a chooser row the wait above covers the delay; for Alt+C the title is empty and
        // equal at once, so it is this check that waits until the form has closed.
        QTRY_COMPARE(!form_->isVisible(), closes);
        QCOMPARE(Field("InputFilename")->text(), "in.txt");
        QVERIFY(runner_.Messages.empty());
        QVERIFY(!QFile::exists("out.txt"));
        QCOMPARE(Button("OKButton")->text(), "&OK");
    }

    void escapeAndTheCloseControlEndTheApplication_data() {
        QTest::addColumn<bool>("closeControl");
        QTest::newRow("Esc") << false;
        QTest::newRow("close control") << true;
    }

    void escapeAndTheCloseControlEndTheApplication() {
        QFETCH(bool, closeControl);
        QSignalSpy closed(form_.get(), &QDialog::finished);
        Field("BeforeCtrl")->setFocus();
        if (closeControl) {
            form_->windowHandle()->close();
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
        QVERIFY(!form_->isVisible());
        QCOMPARE(closed.count(), 1);
        QVERIFY(runner_.Messages.empty());
    }

    void enterPressesOnlyAFocusedButton() {
        Fill("in.txt", "out.txt");
        for (const char* name : {"InputFilename", "Outputfilename", "BeforeCtrl", "AfterCtrl"}) {
            // A QDialog presses its default button when Return is typed in a line edit, unless the
            // dialog prevents it. The fields are filled with valid names, so such a press would
            // convert and be seen.
            Field(name)->setFocus();
            QTest::keyClick(Field(name), Qt::Key_Return);
        }
        // Lets a conversion that was started by mistake end and show its notice, so that the two
        // checks after it cannot pass too early.
        WaitUntilIdle();
        QVERIFY(runner_.Messages.empty());
        QVERIFY(!QFile::exists("out.txt"));

        Button("OKButton")->setFocus();
        // Return and Space must each start a conversion, hence two messages. The wait between them
        // is needed because OK takes no key while a conversion runs. The second run replaces the
        // out.txt of the first without asking.
        QTest::keyClick(Button("OKButton"), Qt::Key_Return);
        WaitUntilIdle();
        QTest::keyClick(Button("OKButton"), Qt::Key_Space);
        WaitUntilIdle();
        QCOMPARE(runner_.Messages.size(), 2u);
        QCOMPARE(runner_.Messages.front().Text, "Done.");
        QCOMPARE(ReadFile("out.txt"), "a<#9#>b\r\n");
    }

    void okShowsTheNoticeAndMovesTheFocus_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QMessageBox::Icon>("icon");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("detail");
        // The input comes first in the form's checks: with nothing filled in, only its message
        // appears. The text ends in a space because the empty name is appended to it.
        QTest::newRow("all empty") << QStringList{"", "", "", ""} << "Error"
                                   << QMessageBox::Critical << "Could not open input file "
                                   << "InputFilename" << QString();
        QTest::newRow("missing input")
            << QStringList{"nope.txt", "", "<#", "#>"} << "Error" << QMessageBox::Critical
            << "Could not open input file nope.txt"
            << "InputFilename" << QString();
        QTest::newRow("no output") << QStringList{"in.txt", "", "<#", "#>"} << "Warning"
                                   << QMessageBox::Warning << "Please enter output file name!"
                                   << "Outputfilename" << QString();
        QTest::newRow("no before")
            << QStringList{"in.txt", "out.txt", "", "#>"} << "Warning" << QMessageBox::Warning
            << "Please enter String before Ansi Code!"
            << "BeforeCtrl" << QString();
        QTest::newRow("no after") << QStringList{"in.txt", "out.txt", "<#", ""} << "Warning"
                                  << QMessageBox::Warning << "Please enter String after Ansi Code!"
                                  << "AfterCtrl" << QString();
        // Two spellings of one file. The names differ as text, yet the conversion would write over
        // its own input, so it is refused.
        QTest::newRow("identical")
            << QStringList{"in.txt", "./in.txt", "<#", "#>"} << "Error" << QMessageBox::Critical
            << "Input file name and output file name must not be identical."
            << "InputFilename" << QString();
        QTest::newRow("done") << QStringList{"in.txt", "out.txt", "<#", "#>"} << "Information"
                              << QMessageBox::Information << "Done."
                              << "OKButton"
                              << "1 CR LF line end. Code: 9 TAB once.";
    }

    void okShowsTheNoticeAndMovesTheFocus() {
        QFETCH(QStringList, fields);
        QFETCH(QString, caption);
        QFETCH(QMessageBox::Icon, icon);
        QFETCH(QString, text);
        QFETCH(QString, focused);
        QFETCH(QString, detail);
        Fill(fields[0], fields[1], fields[2], fields[3]);

        PressOkAndWait();

        QCOMPARE(runner_.Messages.size(), 1u);
        QCOMPARE(runner_.Messages.front(), (TShownMessage{caption, icon, text, true, detail}));
        QCOMPARE(Focused(), focused);
        QCOMPARE(Field("InputFilename")->text(), fields[0]);
        QCOMPARE(Field("Outputfilename")->text(), fields[1]);
    }

    // "Done." stays as it is; the line below it tells what the input held.
    void doneTellsWhatTheInputHeldBelow_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("detail");
        // The input has CR LF twice and LF once. TAB and ESC occur three times each, STX twice,
        // SOH once; three codes are listed, so SOH is left out. On a tie the lower code comes
        // first, 9 before 27.
        QTest::newRow("mixed line ends, the three most frequent codes")
            << QByteArray("a\tb\r\n\x1b\x1b\x1b\n\x01\x02\r\n\t\t\x02") << "<#"
            << "2 CR LF and 1 LF line ends: mixed. Most frequent codes: 9 TAB 3 times, 27 ESC "
               "3 times, 2 STX twice.";
        QTest::newRow("markers already in the input")
            << QByteArray("x = a[1] + b[2]; // #>\n") << "["
            << "1 LF line end. No control codes. The input already contains \"[\" twice and "
               "\"#>\" once; other markers would keep the output unambiguous.";
        QTest::newRow("no line end at all") << QByteArray("text") << "<#"
                                            << "No line ends. No control codes.";
        QTest::newRow("empty") << QByteArray() << "<#"
                               << "Empty file.";
        // The length is given because the text has NUL bytes in it, at which a QByteArray made
        // from the pointer alone would end. The bytes are FF FE, h, 0, i, 0: one code, 0, found
        // twice.
        QTest::newRow("UTF-16")
            << QByteArray("\xFF\xFEh\0i\0", 6) << "<#"
            << "No line ends. Code: 0 NUL twice. The input looks like UTF-16LE; "
               "convert it first, e.g. iconv -f UTF-16LE -t UTF-8.";
        // The literal is in two parts because a hex escape takes as many hex digits as follow, and
        // the E of ELF is one. Three CRs without an LF are listed as codes. NUL, SOH and STX occur
        // once each, and the two lowest fill the remaining places.
        QTest::newRow("binary") << QByteArray("\x7f"
                                              "ELF\2\1\0\r\r\r",
                                              10)
                                << "<#"
                                << "Most frequent codes: 13 CR 3 times, 0 NUL once, 1 SOH once. "
                                   "The input looks binary.";
    }

    void doneTellsWhatTheInputHeldBelow() {
        QFETCH(QByteArray, input);
        QFETCH(QString, before);
        QFETCH(QString, detail);
        WriteFile("in.txt", input.toStdString());
        Fill("in.txt", "out.txt", before);

        PressOkAndWait();

        QCOMPARE(runner_.Messages.size(), 1u);
        QCOMPARE(runner_.Messages.front().Detail, detail);
        QCOMPARE(runner_.Messages.front(),
                 (TShownMessage{"Information", QMessageBox::Information, "Done.", true, detail}));
    }

    void failureShowsTheFailureBoxAndTheWindowGoesOn() {
        // The folder nowhere does not exist, so creating the output fails. That is a failure of
        // the run, not of the fields: the box carries the application's name as caption and the
        // system's reason as detail, where the notices carry Error, Warning or Information.
        Fill("in.txt", "nowhere/out");
        Button("SelInputFileButton")->setFocus();

        PressOkAndWait();

        QCOMPARE(runner_.Messages.size(), 1u);
        QCOMPARE(
            runner_.Messages.front(),
            (TShownMessage{QCoreApplication::applicationName(), QMessageBox::Critical,
                           "Cannot create file nowhere/out.", true, "No such file or directory"}));
        QCOMPARE(Field("Outputfilename")->text(), "nowhere/out");

        Field("Outputfilename")->setText("out.txt");
        PressOkAndWait();
        QCOMPARE(runner_.Messages.back().Text, "Done.");
        QCOMPARE(ReadFile("out.txt"), "a<#9#>b\r\n");
    }

    // An event handler that fails ends in the failure display, and the window goes on.
    void failureInAHandlerIsShownAndTheLoopGoesOn() {
        // The exception leaves through Qt's event delivery, so the application has to catch it
        // there for the test to go on at all.
        struct TFailingHandler : QObject {
            bool event(QEvent* event) override {
                if (event->type() == QEvent::User) {
                    throw std::runtime_error("No memory for the handler");
                }
                return QObject::event(event);
            }
        } handler;
        // Twice, to show that the display of a first failure does not keep a second from being
        // shown. A posted event arrives only when events are handled, which QTRY_COMPARE does. The
        // message gets a full stop that the exception's text lacks.
        for (int time = 1; time <= 2; ++time) {
            QCoreApplication::postEvent(&handler, new QEvent(QEvent::User));
            QTRY_COMPARE(runner_.Messages.size(), std::size_t(time));
            QCOMPARE(runner_.Messages.back(),
                     (TShownMessage{QCoreApplication::applicationName(), QMessageBox::Critical,
                                    "No memory for the handler.", true}));
        }
        Fill("in.txt", "out.txt");
        PressOkAndWait();
        QCOMPARE(runner_.Messages.back().Text, "Done.");
    }

    // What the conversion waits for: a FIFO without a writer as the input; as the output, a
    // FIFO without a reader (its open waits) or with one that reads nothing (a write waits).
    void theWindowStaysFreeWhileItWaitsAndCancelLeavesEverythingAsItWas_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("outputReaderOpen");
        QTest::addColumn<QString>("shown");
        QTest::newRow("input without a writer")
            << "waiting"
            << "out.txt" << false << "Waiting for the input's writer…";
        QTest::newRow("output without a reader")
            << "big.txt"
            << "waiting" << false << "Waiting for the output's reader…";
        QTest::newRow("output reader that reads nothing")
            << "big.txt"
            << "waiting" << true << "Waiting for the output's reader…";
    }

    void theWindowStaysFreeWhileItWaitsAndCancelLeavesEverythingAsItWas() {
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(bool, outputReaderOpen);
        QFETCH(QString, shown);
        QVERIFY(::mkfifo("waiting", 0600) == 0);
        // More than the largest pipe the output is given.
        WriteFile("big.txt", std::string(std::size_t{4} << 20, 'x'));
        WriteFile("out.txt", "earlier\n");
        // Opening a FIFO for reading with O_NONBLOCK returns at once although nobody writes yet.
        // The descriptor is held to the end of the test and never read, so the pipe fills up and
        // the write waits. With -1 there is no reader.
        const TFileDescriptor reader(
            outputReaderOpen ? ::open("waiting", O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1);
        Fill(input, output);
        Button("OKButton")->setFocus();

        QTest::keyClick(Button("OKButton"), Qt::Key_Space);

        QTRY_VERIFY(Progress() != nullptr);
        TProgressWindow& progress = *Progress();
        QVERIFY(progress.isVisible());
        QCOMPARE(progress.findChild<QLabel*>("InputName")->text(), input);
        QTRY_COMPARE(ProgressText(progress), shown);
        // The window takes no input meanwhile, and shows it: typing, a click on OK, a
        // mnemonic, a drop.
        for (const char* name : {"InputFilename", "Outputfilename", "BeforeCtrl", "AfterCtrl"}) {
            QVERIFY(!Field(name)->isEnabled());
        }
        for (const char* name :
             {"SelInputFileButton", "SelOutputFileButton", "OKButton", "CancelButton"}) {
            QVERIFY(!Button(name)->isEnabled());
        }
        QTest::keyClicks(Field("InputFilename"), "xyz");
        QTest::mouseClick(Button("OKButton"), Qt::LeftButton);
        QTest::keyClick(form_.get(), Qt::Key_S, Qt::AltModifier);
        QCOMPARE(Field("InputFilename")->text(), input);

        PressCancel(progress);

        WaitUntilIdle();
        QVERIFY(Progress() == nullptr);
        QVERIFY(runner_.Messages.empty());
        // A disabled widget cannot keep the focus, so OK lost it when the conversion began; the
        // form has to give it back.
        QCOMPARE(Focused(), "OKButton");
        QCOMPARE(ReadFile("out.txt"), "earlier\n");
        // The exact list of names shows that no partly written or temporary file stays behind;
        // waiting is the FIFO, which is still in its place.
        QCOMPARE(ListFolder("."),
                 (std::vector<std::string>{"big.txt", "in.txt", "out.txt", "waiting"}));
        // And the next conversion runs as ever.
        Fill("in.txt", "out.txt");
        PressOkAndWait();
        QCOMPARE(runner_.Messages.back().Text, "Done.");
        QCOMPARE(ReadFile("out.txt"), "a<#9#>b\r\n");
    }

    // The reader goes away after a few bytes, as `head -c 100` does.
    void aReaderThatLeavesIsAFailureAndTheWindowGoesOn() {
        QVERIFY(::mkfifo("fifo", 0600) == 0);
        WriteFile("big.txt", std::string(std::size_t{4} << 20, 'x'));
        // The reading end must exist before OK is pressed, or the conversion would wait for a
        // reader; O_NONBLOCK keeps this open from waiting for a writer in turn.
        TFileDescriptor reader(::open("fifo", O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        QVERIFY(reader);
        Fill("big.txt", "fifo");

        QTest::mouseClick(Button("OKButton"), Qt::LeftButton);
        // Without the poll the non-blocking read could come too early and find nothing. This
        // thread handles no events here, so the data can arrive only because the conversion runs
        // on its own. Five seconds is the limit; a timeout gives 0 and fails the check.
        pollfd ready{reader.Get(), POLLIN, 0};
        QCOMPARE(::poll(&ready, 1, 5000), 1);
        char head[100];
        QCOMPARE(::read(reader.Get(), head, sizeof head), ssize_t(sizeof head));
        // Closes the last reading end while most of the 4 MiB are still unwritten, since the pipe
        // cannot hold them. The next write then fails with EPIPE. SIGPIPE would end the process
        // first if initTestCase had not set it to be ignored.
        reader = TFileDescriptor();
        WaitUntilIdle();

        QCOMPARE(runner_.Messages.size(), 1u);
        QCOMPARE(runner_.Messages.front(),
                 (TShownMessage{QCoreApplication::applicationName(), QMessageBox::Critical,
                                "Stream write error.", true, "Broken pipe"}));
        QVERIFY(form_->isVisible());
    }

    void escapeOrClosingDuringAConversionCancelsItAndEnds_data() {
        QTest::addColumn<bool>("closeControl");
        QTest::newRow("Esc") << false;
        QTest::newRow("close control") << true;
    }

    void escapeOrClosingDuringAConversionCancelsItAndEnds() {
        QFETCH(bool, closeControl);
        QVERIFY(::mkfifo("waiting", 0600) == 0);
        Fill("waiting", "out.txt");
        Button("OKButton")->click();
        QVERIFY(!Button("OKButton")->isEnabled());

        if (closeControl) {
            form_->windowHandle()->close();
        } else {
            QTest::keyClick(form_.get(), Qt::Key_Escape);
        }

        // The form may stay until the cancelled conversion has ended, so its hiding is waited for.
        QTRY_VERIFY(!form_->isVisible());
        QVERIFY(runner_.Messages.empty());
        QCOMPARE(ListFolder("."), (std::vector<std::string>{"in.txt", "waiting"}));
    }

    void progressShowsTheBarAndTheBytesOfAKnownSize() {
        TConversionMonitor monitor;
        monitor.SetTotal(4096);
        monitor.AddRead(1024);
        TProgressWindow progress("in.txt", monitor, form_.get());
        QCOMPARE(progress.findChild<QProgressBar*>()->maximum(), 1000);
        // The bar counts thousandths: 1024 of 4096 bytes is a quarter, so 250. The test has not
        // called Refresh yet, so the constructor itself must show the current state.
        QCOMPARE(progress.findChild<QProgressBar*>()->value(), 250);
        QVERIFY(ProgressText(progress).startsWith("1.00 KiB of 4.00 KiB, "));
        QVERIFY(ProgressText(progress).endsWith("/s"));
        // A wait is told only while nothing moves.
        monitor.SetWaitingFor(TWaitingFor::OutputReader);
        // These bytes count as movement since the last refresh, so the next one shows 2.00 KiB
        // though the wait is already set. The refresh after that finds nothing new read and shows
        // the wait.
        monitor.AddRead(1024);
        progress.Refresh();
        QVERIFY(ProgressText(progress).startsWith("2.00 KiB of 4.00 KiB, "));
        progress.Refresh();
        QCOMPARE(ProgressText(progress), "Waiting for the output's reader…");
    }

    void messagesShowPlainTextWrappedAndWideEnoughForTheirCaption() {
        // A file name that is also valid markup. Shown as rich text it would lose its tags and
        // turn the entity into a plain ampersand, and the user would read a wrong name.
        const QString markup = "report<b>2024</b> &amp; <i>x</i>.txt";
        Fill(markup, "out.txt");
        PressOkAndWait();
        QCOMPARE(runner_.Messages.back().Text, "Could not open input file " + markup);
        QVERIFY(runner_.Messages.back().PlainText);

        const int half = form_->screen()->availableGeometry().width() / 2;
        const QString longName(300, 'n');
        const QStringList lines =
            BreakableText("Cannot create file " + longName + ".", form_.get()).split(' ');
        // BreakableText adds zero-width spaces, U+200B, as places to break a name that has none.
        // Taking them and the spaces out must give back the same letters, so nothing else was
        // added.
        QCOMPARE(lines.join("").remove(QChar(0x200B)), "Cannotcreatefile" + longName + ".");
        for (const QString& word : lines) {
            // The longest piece that cannot be broken sets the least width of the text, so each
            // has to be narrower than half the screen.
            for (const QString& piece : word.split(QChar(0x200B))) {
                QVERIFY(form_->fontMetrics().horizontalAdvance(piece) < half);
            }
        }

        struct TMeasuringRunner : TModalRunner {
            int Width = 0;
            int Run(QDialog& dialog) override {
                Width = dialog.sizeHint().width();
                return QDialog::Accepted;
            }
        } measuring;
        ShowMessage(measuring, form_.get(),
                    {"Information", TMessageIcon::Information, "Done.", {}, TField::None});
        // The text is shorter than the caption, so a box fitted to its text alone could cut the
        // caption off; the rule is the caption's width and at least 100 pixels more.
        QVERIFY(measuring.Width >=
                QFontMetrics(QApplication::font()).horizontalAdvance("Information") + 100);
    }

    void noticeLeavesTheFieldItFocusesUnselected() {
        Fill("missing.txt", "out.txt");
        // Starts with the whole name selected, so the check fails if the notice leaves the
        // selection or makes a new one. missing.txt has 11 characters; position 11 is its end.
        Field("InputFilename")->selectAll();
        PressOkAndWait();
        QCOMPARE(Focused(), "InputFilename");
        QVERIFY(!Field("InputFilename")->hasSelectedText());
        QCOMPARE(Field("InputFilename")->cursorPosition(), 11);
    }

    void choosersGiveTheFocusBack() {
        runner_.Expect([](QDialog& dialog) {
            // As Qt's chooser leaves things after Enter in its completion list: the list still
            // open as a popup, and no control focused.
            auto* completions = new QWidget(&dialog, Qt::Popup);
            completions->show();
            if (QWidget* focused = QApplication::focusWidget()) {
                focused->clearFocus();
            }
            return int(QDialog::Rejected);
        });
        Button("SelOutputFileButton")->setFocus();
        Button("SelOutputFileButton")->click();
        // An open popup takes the input of the whole application, so one left behind would block
        // the form.
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        QCOMPARE(Focused(), "SelOutputFileButton");
    }

    // A name is the bytes it is, also when they are not UTF-8.
    void namesThatAreNotUtf8ReachTheConversion_data() {
        QTest::addColumn<bool>("dropped");
        QTest::newRow("as the program's argument") << false;
        QTest::newRow("dropped") << true;
    }

    void namesThatAreNotUtf8ReachTheConversion() {
        QFETCH(bool, dropped);
        // FF occurs nowhere in UTF-8, and C3 starts a two-byte sequence that the full stop after
        // it cannot complete, so plain decoding would lose both bytes.
        const QByteArray name("bad\xFFname\xC3.txt");
        WriteFile(name.toStdString(), "x\ty");
        if (dropped) {
            // The two bytes are added as percent escapes to an already encoded folder, since
            // fromLocalFile takes a QString and encodes it as UTF-8, which could not give them.
            DropUrl(form_.get(),
                    QUrl::fromEncoded(QUrl::fromLocalFile(QDir::currentPath()).toEncoded() +
                                      "/bad%FFname%C3.txt"));
        } else {
            form_->SetInputFile(FileNameText(name));
        }
        Field("Outputfilename")->setText(FileNameText(name + ".out"));

        PressOkAndWait();

        QCOMPARE(runner_.Messages.back().Text, "Done.");
        QCOMPARE(ReadFile((name + ".out").toStdString()), "x<#9#>y\r\n");
    }

    void filesArriveByDropAndByPastedUri() {
        const QString full = QDir::current().absoluteFilePath("in.txt");
        DropUrl(Field("Outputfilename"), QUrl::fromLocalFile(full));
        QCOMPARE(Field("Outputfilename")->text(), full);
        QCOMPARE(Field("InputFilename")->text(), "");
        DropUrl(form_.get(), QUrl::fromLocalFile(full));
        QCOMPARE(Field("InputFilename")->text(), full);
    }

    void pastedUrisBecomePaths_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("replaceAll");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("after");
        QTest::newRow("into an empty field") << "" << false << "file:///tmp/with%20space.txt\n"
                                             << "/tmp/with space.txt";
        // The old and new text end alike, cutting through an escape if compared.
        QTest::newRow("over text with the same ending")
            << "x9.txt" << true << "file:///tmp/Caf%C3%A9.txt"
            << "/tmp/Café.txt";
        // Only the pasted part is converted and it goes in at the cursor, so the typed /old/ stays
        // and both slashes remain.
        QTest::newRow("after typed text") << "/old/" << false << "file:///new.txt"
                                          << "/old//new.txt";
        QTest::newRow("a name that is not UTF-8")
            << "" << false << "file:///tmp/bad%FF.txt" << FileNameText("/tmp/bad\xFF.txt");
        // localhost names this machine, so the URI stands for a local path. The next row's host
        // does not, and its text stays as pasted.
        QTest::newRow("this machine by name") << "" << false << "file://localhost/tmp/a.txt"
                                              << "/tmp/a.txt";
        QTest::newRow("another machine") << "" << false << "file://server/share/a.txt"
                                         << "file://server/share/a.txt";
        // A NUL would end the name early, at another file.
        QTest::newRow("a NUL byte") << "" << false << "file:///tmp/victim.txt%00.new"
                                    << "file:///tmp/victim.txt%00.new";
        QTest::newRow("not a file URI") << "" << false << "https://example.org/a%20b"
                                        << "https://example.org/a%20b";
    }

    void pastedUrisBecomePaths() {
        QFETCH(QString, before);
        QFETCH(bool, replaceAll);
        QFETCH(QString, pasted);
        QFETCH(QString, after);
        QLineEdit* field = Field("InputFilename");
        field->setText(before);
        field->setFocus();
        // x9.txt and the URI pasted over it both end in 9.txt. A comparison of old and new text
        // would take the insertion to end at %C3%A, half an escape, instead of seeing the whole
        // URI.
        if (replaceAll) {
            field->selectAll();
        }
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field->text(), after);
        QCOMPARE(FileNameBytes(field->text()), FileNameBytes(after));
        // Typing a URI is left alone.
        field->clear();
        QTest::keyClicks(field, "file://x");
        QCOMPARE(field->text(), "file://x");
    }

    void choosersAskWithTheirSettingsAndFillTheFullName_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QFileDialog::AcceptMode>("acceptMode");
        QTest::addColumn<QFileDialog::FileMode>("fileMode");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("input") << "SelInputFileButton"
                               << "InputFilename"
                               << "Name of ANSI or ASCII file" << QFileDialog::AcceptOpen
                               << QFileDialog::ExistingFile << "in.txt";
        QTest::newRow("output") << "SelOutputFileButton"
                                << "Outputfilename"
                                << "Name of Target Project File" << QFileDialog::AcceptSave
                                << QFileDialog::AnyFile << "new.txt";
    }

    void choosersAskWithTheirSettingsAndFillTheFullName() {
        QFETCH(QString, button);
        QFETCH(QString, field);
        QFETCH(QString, title);
        QFETCH(QFileDialog::AcceptMode, acceptMode);
        QFETCH(QFileDialog::FileMode, fileMode);
        QFETCH(QString, chosen);
        // Points at the chooser after its run, so the form must keep the dialog alive once the
        // click has returned.
        QFileDialog* seen = nullptr;
        runner_.Expect([&](QDialog& dialog) {
            seen = static_cast<QFileDialog*>(&dialog);
            return int(QDialog::Rejected);
        });
        Field(qPrintable(field))->setText("typed");
        Button(qPrintable(button))->click();
        QVERIFY(seen);
        QCOMPARE(seen->windowTitle(), title);
        // Qt's own chooser, which also asks before a save overwrites a file.
        QCOMPARE(seen->options(), QFileDialog::DontUseNativeDialog);
        QCOMPARE(seen->acceptMode(), acceptMode);
        QCOMPARE(seen->fileMode(), fileMode);
        QCOMPARE(Field(qPrintable(field))->text(), "typed");

        const QString full = QDir::current().absoluteFilePath(chosen);
        runner_.Expect(Choose(chosen));
        Button(qPrintable(button))->click();
        QCOMPARE(Field(qPrintable(field))->text(), full);

        // Opened again, it offers the file chosen last.
        QStringList offered;
        runner_.Expect([&](QDialog& dialog) {
            offered = static_cast<QFileDialog&>(dialog).selectedFiles();
            return int(QDialog::Rejected);
        });
        Button(qPrintable(button))->click();
        QCOMPARE(offered, QStringList{full});
        QCOMPARE(Field(qPrintable(field))->text(), full);
    }

    void saveChooserRefusesReadOnlyFiles() {
        WriteFile("locked.txt", "");
        QFile::setPermissions("locked.txt", QFile::ReadOwner | QFile::ReadGroup);
        // The chooser's accept refuses the name and a message comes through the runner, so Choose
        // returns Rejected and the field stays empty.
        runner_.Expect(Choose("locked.txt"));
        Button("SelOutputFileButton")->click();
        QCOMPARE(Field("Outputfilename")->text(), "");
        QCOMPARE(runner_.Messages.size(), 1u);
        QVERIFY(runner_.Messages.front().Text.contains("read-only"));

        runner_.Expect(Choose("new.txt"));
        Button("SelOutputFileButton")->click();
        QCOMPARE(Field("Outputfilename")->text(), QDir::current().absoluteFilePath("new.txt"));
    }
};
} // namespace kestrand::testing

int main(int argc, char* argv[]) {
    // A platform set from outside is respected, so the tests can also run on a real display. The
    // variable has to be set before the application is constructed, which is when Qt loads its
    // platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Stands before the application and the test, which both use it; being destroyed last, it
    // outlives them.
    kestrand::testing::TScriptedRunner runner;
    kestrand::TApplication application(argc, argv, runner);
    // Tests hide and destroy the form again and again. Qt would by default quit when the last
    // window closes, while later tests still need the event loop.
    application.setQuitOnLastWindowClosed(false);
    kestrand::testing::MainFormTest test(runner);
    return QTest::qExec(&test, argc, argv);
}

#include "main_form_test.moc"
