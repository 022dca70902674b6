#include "frontend/application.h"
#include "frontend/main_form.h"
#include "frontend/message_windows.h"
#include "frontend/progress_window.h"
#include "scratch_folder.h"
#include "scripted_runner.h"

#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <sys/stat.h>

namespace kestrand::testing {

class MainFormTest : public QObject {
    Q_OBJECT

public:
    explicit MainFormTest(TScriptedRunner& runner) : runner_(runner) {}

private:
    TScriptedRunner& runner_;
    std::unique_ptr<TScratchFolder> scratch_;
    std::unique_ptr<TMainForm> form_;

    QLineEdit* Field(const char* name) { return form_->findChild<QLineEdit*>(name); }
    QPushButton* Button(const char* name) { return form_->findChild<QPushButton*>(name); }
    QString Focused() {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }

    void Fill(const QString& input, const QString& output, const QString& before = "<#",
              const QString& after = "#>") {
        Field("InputFilename")->setText(input);
        Field("Outputfilename")->setText(output);
        Field("BeforeCtrl")->setText(before);
        Field("AfterCtrl")->setText(after);
    }

    // Answers a file chooser by choosing `name` in the current folder, as a user typing its full
    // name and pressing Open or Save.
    static TScriptedRunner::TAnswer Choose(const QString& name) {
        return [full = QDir::current().absoluteFilePath(name)](QDialog& dialog) {
            static_cast<QFileDialog&>(dialog).selectFile(full);
            dialog.accept(); // the chooser's own accept, with its checks
            return dialog.result();
        };
    }

private slots:
    void init() {
        scratch_ = std::make_unique<TScratchFolder>();
        WriteFile("in.txt", "a\tb\r\n");
        runner_ = TScriptedRunner();
        form_ = std::make_unique<TMainForm>(runner_);
        form_->show();
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }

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
        QTest::newRow("paste is cut to the room left") << "ab" << 1 << ""
                                                       << "12345"
                                                       << "a12b";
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
            if (!pasted.isEmpty()) {
                QGuiApplication::clipboard()->setText(pasted);
                QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            }
            QCOMPARE(field->text(), expected);
        }
    }

    void mnemonicsGoToTheirControls_data() {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QString>("focused");
        QTest::newRow("Alt+I") << Qt::Key_I << "InputFilename";
        QTest::newRow("Alt+O") << Qt::Key_O << "Outputfilename";
        QTest::newRow("Alt+B") << Qt::Key_B << "BeforeCtrl";
        QTest::newRow("Alt+A") << Qt::Key_A << "AfterCtrl";
    }

    void mnemonicsGoToTheirControls() {
        QFETCH(Qt::Key, key);
        QFETCH(QString, focused);
        Fill("in.txt", "out.txt");
        Button("CancelButton")->setFocus();
        // Twice: Qt would alternate between claimants of the same letter.
        for (int press = 0; press < 2; ++press) {
            QTest::keyClick(form_.get(), key, Qt::AltModifier);
            QCOMPARE(Focused(), focused);
        }
        QVERIFY(runner_.Messages.empty()); // Alt+O never pressed OK
        QVERIFY(!QFile::exists("out.txt"));
        QCOMPARE(Button("OKButton")->text(), "&OK");
    }

    void buttonMnemonicsPressTheirButtons() {
        QString title;
        auto noteTitle = [&](QDialog& dialog) {
            title = dialog.windowTitle();
            return int(QDialog::Rejected);
        };
        runner_.Expect(noteTitle);
        // A button's mnemonic animates the press and clicks a moment later.
        QTest::keyClick(form_.get(), Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(title, "Name of ANSI or ASCII file");
        runner_.Expect(noteTitle);
        QTest::keyClick(form_.get(), Qt::Key_R, Qt::AltModifier);
        QTRY_COMPARE(title, "Name of Target Project File");
        QTest::keyClick(form_.get(), Qt::Key_C, Qt::AltModifier);
        QTRY_VERIFY(!form_->isVisible());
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
            Field(name)->setFocus();
            QTest::keyClick(Field(name), Qt::Key_Return);
        }
        QVERIFY(runner_.Messages.empty());
        QVERIFY(!QFile::exists("out.txt"));

        Button("OKButton")->setFocus();
        QTest::keyClick(Button("OKButton"), Qt::Key_Return);
        QTest::keyClick(Button("OKButton"), Qt::Key_Space);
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
        QTest::newRow("all empty") << QStringList{"", "", "", ""} << "Error"
                                   << QMessageBox::Critical << "Could not open input file "
                                   << "InputFilename";
        QTest::newRow("missing input")
            << QStringList{"nope.txt", "", "<#", "#>"} << "Error" << QMessageBox::Critical
            << "Could not open input file nope.txt"
            << "InputFilename";
        QTest::newRow("no output") << QStringList{"in.txt", "", "<#", "#>"} << "Warning"
                                   << QMessageBox::Warning << "Please enter output file name!"
                                   << "Outputfilename";
        QTest::newRow("no before")
            << QStringList{"in.txt", "out.txt", "", "#>"} << "Warning" << QMessageBox::Warning
            << "Please enter String before Ansi Code!"
            << "BeforeCtrl";
        QTest::newRow("no after") << QStringList{"in.txt", "out.txt", "<#", ""} << "Warning"
                                  << QMessageBox::Warning << "Please enter String after Ansi Code!"
                                  << "AfterCtrl";
        QTest::newRow("identical")
            << QStringList{"in.txt", "./in.txt", "<#", "#>"} << "Error" << QMessageBox::Critical
            << "Input file name and output file name must not be identical."
            << "InputFilename";
        QTest::newRow("done") << QStringList{"in.txt", "out.txt", "<#", "#>"} << "Information"
                              << QMessageBox::Information << "Done."
                              << "OKButton";
    }

    void okShowsTheNoticeAndMovesTheFocus() {
        QFETCH(QStringList, fields);
        QFETCH(QString, caption);
        QFETCH(QMessageBox::Icon, icon);
        QFETCH(QString, text);
        QFETCH(QString, focused);
        Fill(fields[0], fields[1], fields[2], fields[3]);

        QTest::mouseClick(Button("OKButton"), Qt::LeftButton);

        QCOMPARE(runner_.Messages.size(), 1u);
        QCOMPARE(runner_.Messages.front(), (TShownMessage{caption, icon, text, true}));
        QCOMPARE(Focused(), focused);
        QCOMPARE(Field("InputFilename")->text(), fields[0]);
        QCOMPARE(Field("Outputfilename")->text(), fields[1]);
    }

    void failureShowsTheFailureBoxAndTheWindowGoesOn() {
        Fill("in.txt", "nowhere/out");
        Button("SelInputFileButton")->setFocus();

        QTest::mouseClick(Button("OKButton"), Qt::LeftButton);

        QCOMPARE(runner_.Messages.size(), 1u);
        QCOMPARE(
            runner_.Messages.front(),
            (TShownMessage{QCoreApplication::applicationName(), QMessageBox::Critical,
                           "Cannot create file nowhere/out.", true, "No such file or directory"}));
        QCOMPARE(Field("Outputfilename")->text(), "nowhere/out");

        Field("Outputfilename")->setText("out.txt");
        QTest::mouseClick(Button("OKButton"), Qt::LeftButton);
        QCOMPARE(runner_.Messages.back().Text, "Done.");
        QCOMPARE(ReadFile("out.txt"), "a<#9#>b\r\n");
    }

    // A FIFO without a writer keeps the conversion running for as long as a test needs.
    void holdsTheWindowWhileItRunsAndCancelLeavesEverythingAsItWas() {
        QVERIFY(::mkfifo("waiting", 0600) == 0);
        WriteFile("out.txt", "earlier\n");
        Fill("waiting", "out.txt");
        Button("OKButton")->setFocus();
        QString shownName;
        int barMaximum = -1;
        runner_.Expect([&](QDialog& dialog) {
            if (auto* progress = qobject_cast<TProgressWindow*>(&dialog)) {
                shownName = progress->findChild<QLabel*>("InputName")->text();
                barMaximum = progress->findChild<QProgressBar*>()->maximum();
            }
            // The main window takes no input meanwhile: typing, a click on OK, a mnemonic.
            QTest::keyClicks(Field("InputFilename"), "xyz");
            QTest::mouseClick(Button("OKButton"), Qt::LeftButton);
            QTest::keyClick(form_.get(), Qt::Key_I, Qt::AltModifier);
            return int(QDialog::Rejected); // its Cancel
        });

        QTest::keyClick(Button("OKButton"), Qt::Key_Space);

        QCOMPARE(shownName, "waiting");
        QCOMPARE(barMaximum, 0); // no size: a busy bar
        QVERIFY(runner_.Messages.empty());
        QCOMPARE(Field("InputFilename")->text(), "waiting");
        QCOMPARE(Focused(), "OKButton");
        QCOMPARE(ReadFile("out.txt"), "earlier\n");
        QCOMPARE(ListFolder("."), (std::vector<std::string>{"in.txt", "out.txt", "waiting"}));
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
        bool visibleWhileStopping = false;
        runner_.Expect([&](QDialog&) {
            if (closeControl) {
                form_->windowHandle()->close();
            } else {
                QTest::keyClick(Field("BeforeCtrl"), Qt::Key_Escape);
            }
            visibleWhileStopping = form_->isVisible(); // it closes once the conversion stopped
            return int(QDialog::Accepted);
        });

        Button("OKButton")->click();

        QVERIFY(visibleWhileStopping);
        QVERIFY(!form_->isVisible());
        QVERIFY(runner_.Messages.empty());
        QCOMPARE(ListFolder("."), (std::vector<std::string>{"in.txt", "waiting"}));
    }

    void messagesShowPlainTextWrappedAndWideEnoughForTheirCaption() {
        const QString markup = "report<b>2024</b> &amp; <i>x</i>.txt";
        Fill(markup, "out.txt");
        Button("OKButton")->click();
        QCOMPARE(runner_.Messages.back().Text, "Could not open input file " + markup);
        QVERIFY(runner_.Messages.back().PlainText);

        const int half = form_->screen()->availableGeometry().width() / 2;
        const QString longName(300, 'n');
        const QStringList lines =
            BreakableText("Cannot create file " + longName + ".", form_.get()).split(' ');
        QCOMPARE(lines.join("").remove(QChar(0x200B)), "Cannotcreatefile" + longName + ".");
        for (const QString& word : lines) {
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
        ShowNotice(measuring, form_.get(), TNoticeKind::Information, "Done.");
        QVERIFY(measuring.Width >=
                QFontMetrics(QApplication::font()).horizontalAdvance("Information") + 100);
    }

    void mnemonicsTakeEitherCaseAndUnclaimedLettersTypeNothing() {
        Field("InputFilename")->setText("in");
        Field("InputFilename")->setFocus();
        QTest::keyClick(form_.get(), Qt::Key_O, Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(Focused(), "Outputfilename");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::AltModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_X,
                        Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(Field("Outputfilename")->text(), "");
        QCOMPARE(Focused(), "Outputfilename");

        QString title;
        runner_.Expect([&](QDialog& dialog) {
            title = dialog.windowTitle();
            return int(QDialog::Rejected);
        });
        QTest::keyClick(form_.get(), Qt::Key_R, Qt::AltModifier | Qt::ShiftModifier);
        QTRY_COMPARE(title, "Name of Target Project File");
    }

    void noticeLeavesTheFieldItFocusesUnselected() {
        Fill("missing.txt", "out.txt");
        Field("InputFilename")->selectAll();
        Button("OKButton")->click();
        QCOMPARE(Focused(), "InputFilename");
        QVERIFY(!Field("InputFilename")->hasSelectedText());
        QCOMPARE(Field("InputFilename")->cursorPosition(), 11);
    }

    void choosersGiveTheFocusBackAndButtonsSayWhatTheyChoose() {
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
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        QCOMPARE(Focused(), "SelOutputFileButton");
        QCOMPARE(Button("SelInputFileButton")->accessibleName(), "Search for the input file");
        QCOMPARE(Button("SelOutputFileButton")->accessibleName(), "Search for the output file");
    }

    void filesArriveByDropAndByPastedUri() {
        const QString full = QDir::current().absoluteFilePath("in.txt");
        const auto drop = [&](QWidget* target) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(full)});
            const QPoint centre = target->rect().center();
            QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &enter);
            QVERIFY(enter.isAccepted());
            QDropEvent dropped(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &dropped);
            QVERIFY(dropped.isAccepted());
        };
        drop(Field("Outputfilename"));
        QCOMPARE(Field("Outputfilename")->text(), full);
        QCOMPARE(Field("InputFilename")->text(), "");
        drop(form_.get());
        QCOMPARE(Field("InputFilename")->text(), full);

        Field("InputFilename")->clear();
        Field("InputFilename")->setFocus();
        QGuiApplication::clipboard()->setText("file:///tmp/with%20space.txt\n");
        QTest::keyClick(Field("InputFilename"), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Field("InputFilename")->text(), "/tmp/with space.txt");
        QTest::keyClicks(Field("Outputfilename"), "file://x");
        QCOMPARE(Field("Outputfilename")->text(), full + "file://x");
    }

    void inputChooserFillsTheFullNameAndCancelKeepsTheField() {
        QFileDialog* seen = nullptr;
        runner_.Expect([&](QDialog& dialog) {
            seen = static_cast<QFileDialog*>(&dialog);
            return int(QDialog::Rejected);
        });
        Field("InputFilename")->setText("typed");
        Button("SelInputFileButton")->click();
        QVERIFY(seen);
        QCOMPARE(seen->windowTitle(), "Name of ANSI or ASCII file");
        QCOMPARE(seen->options(), QFileDialog::DontUseNativeDialog);
        QCOMPARE(seen->fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(seen->acceptMode(), QFileDialog::AcceptOpen);
        QCOMPARE(Field("InputFilename")->text(), "typed");

        const QString full = QDir::current().absoluteFilePath("in.txt");
        runner_.Expect(Choose("in.txt"));
        Button("SelInputFileButton")->click();
        QCOMPARE(Field("InputFilename")->text(), full);

        QStringList offered;
        runner_.Expect([&](QDialog& dialog) {
            offered = static_cast<QFileDialog&>(dialog).selectedFiles();
            return int(QDialog::Rejected);
        });
        Button("SelInputFileButton")->click();
        QCOMPARE(offered, QStringList{full});
        QCOMPARE(Field("InputFilename")->text(), full);
    }

    void saveChooserRefusesReadOnlyFilesAndFillsTheFullName() {
        QFileDialog* seen = nullptr;
        runner_.Expect([&](QDialog& dialog) {
            seen = static_cast<QFileDialog*>(&dialog);
            return int(QDialog::Rejected);
        });
        Button("SelOutputFileButton")->click();
        QVERIFY(seen);
        QCOMPARE(seen->windowTitle(), "Name of Target Project File");
        QCOMPARE(seen->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(seen->options(), QFileDialog::DontUseNativeDialog); // asks before overwriting

        WriteFile("locked.txt", "");
        QFile::setPermissions("locked.txt", QFile::ReadOwner | QFile::ReadGroup);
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    kestrand::testing::TScriptedRunner runner;
    kestrand::TApplication application(argc, argv, runner);
    application.setQuitOnLastWindowClosed(false);
    kestrand::testing::MainFormTest test(runner);
    return QTest::qExec(&test, argc, argv);
}

#include "main_form_test.moc"
