/*
 * Drives a real main window on the test's own thread and checks its texts, its focus and the files
 * it writes. Keys and drops reach it as window messages, while a scripted prompt object answers
 * its choosers and records its messages. Posted messages are handled only while a test pumps, so
 * the effect of a key or the end of a conversion shows only after Pump or PumpUntil. The
 * parameterized suites run one body over a table of rows, and the busy suite holds a conversion
 * open on a named pipe to observe cancelling.
 */
#include "fixtures.h"
#include "frontend/win32/main_form.h"
#include "sample_text.h"
#include "scratch_folder.h"
#include "transcription/file_error.h"
#include "transcription/utf16.h"

#include <chrono>
#include <cwchar>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <shlobj.h>

namespace kestrand {

// For GoogleTest, which finds it beside the type.
void PrintTo(const TMessage& m, std::ostream* os) {
    *os << m.Caption << " | " << static_cast<int>(m.Icon) << " | " << m.Text << " | " << m.Detail
        << " | focus " << static_cast<int>(m.Focus);
}

namespace testing {
namespace {

// Answers the window's modal windows as a test says, and keeps what it was shown.
class TScriptedPrompts final : public TPrompts {
public:
    // Returns at once, so a message never stops the pump as a real modal window would.
    void Show(HWND, const TMessage& message) override { Shown.push_back(message); }
    std::optional<std::wstring> ChooseInput(HWND) override { return Next(InputChoices); }
    std::optional<std::wstring> ChooseOutput(HWND) override { return Next(OutputChoices); }

    std::vector<TMessage> Shown;
    // One entry answers one run of the chooser, front first; nullopt stands for a cancelled one.
    std::deque<std::optional<std::wstring>> InputChoices;
    std::deque<std::optional<std::wstring>> OutputChoices;
    // Counts both choosers together, including runs for which no answer was scripted.
    int ChooserRuns = 0;

private:
    // With nothing scripted the chooser counts as cancelled, so a test that only cares whether it
    // ran need not prepare an answer.
    std::optional<std::wstring> Next(std::deque<std::optional<std::wstring>>& choices) {
        ++ChooserRuns;
        if (choices.empty()) {
            return std::nullopt;
        }
        // Copied before pop_front, which destroys the element that front() refers to.
        auto choice = choices.front();
        choices.pop_front();
        return choice;
    }
};

// Reads at most 511 characters and the terminator; a longer text comes back cut. The returned
// length sizes the string, so an empty control gives an empty string.
std::wstring TextOf(HWND control) {
    wchar_t text[512];
    return {text, static_cast<std::size_t>(::GetWindowTextW(control, text, 512))};
}

// The running test's file name without folder or extension: C:\t\form_test.exe gives form_test.
std::string ProgramName() {
    wchar_t path[MAX_PATH];
    // The call fills `path` while the arguments are evaluated, before the constructor reads it.
    std::wstring name(path, ::GetModuleFileNameW(nullptr, path, MAX_PATH));
    // Without a separator, find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // name.
    name = name.substr(name.find_last_of(L"\\/") + 1);
    return ToUtf8(name.substr(0, name.rfind(L'.')));
}

class MainFormTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the window already exists. Tests rely on the
    // focus starting in the input field.
    MainFormTest() {
        ::ShowWindow(form_->Handle(), SW_SHOW);
        ::SetForegroundWindow(form_->Handle());
        ::SetFocus(Field(TControl::InputFilename));
    }

    HWND Field(TControl control) const { return form_->Control(control); }
    void Type(TControl control, const std::wstring& text) {
        ::SetWindowTextW(Field(control), text.c_str());
    }
    // IsWindow is false for a destroyed window's handle and for null alike. Only the window is
    // gone then; the form_ object still exists.
    bool Closed() const { return !::IsWindow(form_->Handle()); }

    // Runs the window's message loop, as the program does, until `done` holds; false when
    // it did not within ten seconds.
    bool PumpUntil(const std::function<bool()>& done) {
        // A steady clock, so that setting the system time cannot shorten or stretch the wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            MSG message;
            // Empties the queue before asking `done`, so the condition sees the effect of what was
            // already posted.
            while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                // WM_QUIT is dropped, so closing a window does not stop the loop and a test can go
                // on with a second one. A message that PreTranslate takes must not be dispatched
                // as well, or a key could act twice.
                if (message.message != WM_QUIT && !form_->PreTranslate(message)) {
                    ::TranslateMessage(&message);
                    ::DispatchMessageW(&message);
                }
            }
            if (done()) {
                return true;
            }
            // Looked at after `done`, so a condition that comes true in the last round still
            // counts. The wait below lasts 10 ms at most, so a change that no message announces is
            // noticed too.
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
    void Pump() {
        // A condition that holds at once makes PumpUntil empty the queue a single time and return
        // without waiting.
        PumpUntil([] { return true; });
    }
    // A key as the system delivers it to the control with the focus.
    void Press(UINT message, WPARAM key) {
        ::PostMessageW(::GetFocus(), message, key, message == WM_SYSCHAR ? 1 << 29 : 0);
        // The key is posted, not sent, because a sent message would bypass the loop and so
        // PreTranslate. Bit 29, set above for WM_SYSCHAR, marks Alt as held down.
        Pump();
    }
    // Presses OK and waits for the conversion to end.
    void ConvertAndWait() {
        form_->OKButtonClick();
        // On a timeout the assertion leaves this helper only; the calling test records the failure
        // and runs on.
        ASSERT_TRUE(PumpUntil([this] { return !form_->Busy(); }));
    }

    // Members are destroyed in reverse order: the window goes first, while the prompts it was
    // given still exist, and the folder last.
    TScratchFolder scratch_;
    TScriptedPrompts prompts_;
    std::unique_ptr<TMainForm> form_ = std::make_unique<TMainForm>(prompts_);
};

TEST_F(MainFormTest, StartsAsDesigned) {
    EXPECT_EQ(TextOf(form_->Handle()), L"Kestrand");
    RECT client;
    ::GetClientRect(form_->Handle(), &client);
    // The designed size is in units of 96 dpi. At 144 dpi, for example, 522 by 173 becomes 783 by
    // 260, as MulDiv rounds 259.5 up.
    const int dpi = static_cast<int>(::GetDpiForWindow(form_->Handle()));
    EXPECT_EQ(client.right, ::MulDiv(522, dpi, 96));
    EXPECT_EQ(client.bottom, ::MulDiv(173, dpi, 96));
    const auto style = ::GetWindowLongPtrW(form_->Handle(), GWL_STYLE);
    EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
    EXPECT_NE(style & WS_SYSMENU, 0);
    EXPECT_EQ(TextOf(Field(TControl::BeforeCtrl)), L"<#");
    EXPECT_EQ(TextOf(Field(TControl::AfterCtrl)), L"#>");
    EXPECT_EQ(::GetFocus(), Field(TControl::InputFilename));
}

// Moved to a monitor at twice the scale, the controls are laid out twice as large.
TEST_F(MainFormTest, FollowsTheMonitorsScale) {
    // The designed client area of 522 by 173, doubled. It is grown by the frame and moved to 100,
    // 100, because WM_DPICHANGED carries a suggested rectangle for the whole window in screen
    // coordinates.
    RECT frame{0, 0, 1044, 346};
    ::AdjustWindowRectExForDpi(
        &frame, static_cast<DWORD>(::GetWindowLongPtrW(form_->Handle(), GWL_STYLE)), FALSE,
        static_cast<DWORD>(::GetWindowLongPtrW(form_->Handle(), GWL_EXSTYLE)), 192);
    ::OffsetRect(&frame, 100 - frame.left, 100 - frame.top);

    ::SendMessageW(form_->Handle(), WM_DPICHANGED, MAKEWPARAM(192, 192),
                   reinterpret_cast<LPARAM>(&frame));

    // Wine draws the frame at the system's scale, so the client area is not compared here.
    RECT ok;
    ::GetWindowRect(Field(TControl::OKButton), &ok);
    ::MapWindowPoints(nullptr, form_->Handle(), reinterpret_cast<POINT*>(&ok), 2);
    // In client pixels at 192 dpi, which halves to left 368, top 136 and width 65 at 96 dpi.
    EXPECT_EQ(ok.left, 736);
    EXPECT_EQ(ok.top, 272);
    EXPECT_EQ(ok.right - ok.left, 130);
}

struct TMnemonicCase {
    // Also becomes the end of the test's name, where GoogleTest accepts no spaces or punctuation.
    const char* Name;
    wchar_t Letter;
    TControl Focus; // where the focus goes; the prompt itself when a button is pressed
    // 1 for a letter that presses a chooser's button, 0 for one that only moves the focus.
    int ChooserRuns;
};

void PrintTo(const TMnemonicCase& c, std::ostream* os) {
    *os << c.Name;
}

class MainFormMnemonicTest : public MainFormTest,
                             public ::testing::WithParamInterface<TMnemonicCase> {};

// Offered in creation order: "&output" takes O before "&OK", which is never pressed by it.
TEST_P(MainFormMnemonicTest, MovesTheFocusOrPressesTheFirstClaimant) {
    Press(WM_SYSCHAR, GetParam().Letter);

    // In the two chooser rows this is the input field, where the fixture had put the focus:
    // pressing a button by its letter must not leave the focus on the button.
    EXPECT_EQ(::GetFocus(), Field(GetParam().Focus));
    EXPECT_EQ(prompts_.ChooserRuns, GetParam().ChooserRuns);
    EXPECT_TRUE(prompts_.Shown.empty()); // OK was not pressed
}

// Both cases of O are listed, since the letter arrives as typed and must match either way. The
// chooser rows script no answer, so their chooser is cancelled and fills nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainFormMnemonicTest,
    ::testing::Values(TMnemonicCase{"AltI", L'i', TControl::InputFilename, 0},
                      TMnemonicCase{"AltO", L'o', TControl::Outputfilename, 0},
                      TMnemonicCase{"UpperCaseAltO", L'O', TControl::Outputfilename, 0},
                      TMnemonicCase{"AltB", L'b', TControl::BeforeCtrl, 0},
                      TMnemonicCase{"AltA", L'a', TControl::AfterCtrl, 0},
                      TMnemonicCase{"AltSChoosesTheInput", L's', TControl::InputFilename, 1},
                      TMnemonicCase{"AltRChoosesTheOutput", L'r', TControl::InputFilename, 1}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST_F(MainFormTest, AltCAndEscCloseTheWindow) {
    Press(WM_SYSCHAR, L'c');
    EXPECT_TRUE(Closed());

    // The first window is destroyed, so Esc needs a new one. The fixture's constructor does not
    // run again, which is why the focus is set by hand, this time in a marker field.
    form_ = std::make_unique<TMainForm>(prompts_);
    ::SetFocus(Field(TControl::BeforeCtrl));
    Press(WM_KEYDOWN, VK_ESCAPE);
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(prompts_.Shown.empty());
}

TEST_F(MainFormTest, EnterPressesOnlyAFocusedButton) {
    Press(WM_KEYDOWN, VK_RETURN); // in the input field: nothing
    Pump();
    EXPECT_TRUE(prompts_.Shown.empty());

    ::SetFocus(Field(TControl::OKButton));
    Press(WM_KEYDOWN, VK_RETURN);
    // No file name was typed, so pressing OK must end in an error message, which proves that the
    // button was pressed. It is waited for, as it need not come within a single pump.
    ASSERT_TRUE(PumpUntil([this] { return !prompts_.Shown.empty(); }));
    EXPECT_EQ(prompts_.Shown.at(0).Caption, "Error");
}

TEST_F(MainFormTest, MarkersTakeFourCharactersAtMost) {
    ::SetFocus(Field(TControl::BeforeCtrl));
    ::SendMessageW(Field(TControl::BeforeCtrl), EM_SETSEL, 2, 2);
    // The field starts as "<#" with the caret behind it, so a and b fill it to four characters and
    // c is refused. The letters come as WM_CHAR because an edit control's limit holds for typing,
    // not for text set by a program.
    for (const wchar_t c : std::wstring(L"abc")) {
        Press(WM_CHAR, c);
    }
    EXPECT_EQ(TextOf(Field(TControl::BeforeCtrl)), L"<#ab");
}

TEST_F(MainFormTest, ChoosersFillTheirFieldOrLeaveIt) {
    Type(TControl::InputFilename, L"typed.txt");
    // Taken in order: the first click gets the cancel and keeps the typed name, the second gets
    // the path.
    prompts_.InputChoices = {std::nullopt, L"C:\\chosen in.txt"};
    prompts_.OutputChoices = {L"C:\\chosen out.txt"};

    form_->SelInputFileButtonClick(); // cancelled
    EXPECT_EQ(TextOf(Field(TControl::InputFilename)), L"typed.txt");
    form_->SelInputFileButtonClick();
    EXPECT_EQ(TextOf(Field(TControl::InputFilename)), L"C:\\chosen in.txt");
    form_->SelOutputFileButtonClick();
    EXPECT_EQ(TextOf(Field(TControl::Outputfilename)), L"C:\\chosen out.txt");
}

// What a file manager hands a window that a file was dropped on at `at` (client coordinates).
HDROP DropOf(const std::wstring& name, POINT at) {
    // Two extra characters: one ends the name, the other, an empty name, ends the list. Both are
    // already zero through GMEM_ZEROINIT. A name of 4 characters takes 12 bytes after the header.
    const std::size_t size = sizeof(DROPFILES) + (name.size() + 2) * sizeof(wchar_t);
    const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
    // The offset in bytes from the start of the block to the first name, which follows the header
    // directly.
    drop->pFiles = sizeof(DROPFILES);
    // fNC stays zero, which marks the point as client coordinates.
    drop->pt = at;
    drop->fWide = TRUE;
    std::wmemcpy(reinterpret_cast<wchar_t*>(drop + 1), name.c_str(), name.size());
    ::GlobalUnlock(memory);
    // Not freed here: by the convention of WM_DROPFILES, the receiver releases the block with
    // DragFinish.
    return static_cast<HDROP>(memory);
}

TEST_F(MainFormTest, ADroppedFileFillsTheFieldUnderItElseTheInput) {
    const auto centreOf = [this](TControl control) {
        RECT bounds;
        ::GetWindowRect(Field(control), &bounds);
        // GetWindowRect gives screen coordinates, hence the conversion before the point goes into
        // the drop.
        POINT centre{(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
        ::ScreenToClient(form_->Handle(), &centre);
        return centre;
    };

    ::SendMessageW(form_->Handle(), WM_DROPFILES,
                   reinterpret_cast<WPARAM>(
                       DropOf(L"C:\\dropped out.txt", centreOf(TControl::Outputfilename))),
                   0);
    ::SendMessageW(
        form_->Handle(), WM_DROPFILES,
        reinterpret_cast<WPARAM>(DropOf(L"C:\\dropped in.txt", centreOf(TControl::OKButton))), 0);

    // The second drop landed on the OK button, which holds no file name, so it went to the input
    // field and left the output name alone.
    EXPECT_EQ(TextOf(Field(TControl::Outputfilename)), L"C:\\dropped out.txt");
    EXPECT_EQ(TextOf(Field(TControl::InputFilename)), L"C:\\dropped in.txt");
}

// A long name, dropped, shows its end: the file's own name, not the start of its folders.
TEST_F(MainFormTest, ALongDroppedNameShowsItsEnd) {
    const HWND field = Field(TControl::InputFilename);
    // 213 characters, far wider than the field yet short enough for TextOf to read whole.
    const std::wstring name = L"C:\\" + std::wstring(200, L'f') + L"\\notes.txt";
    ::SendMessageW(form_->Handle(), WM_DROPFILES,
                   reinterpret_cast<WPARAM>(DropOf(name, POINT{1, 1})), 0);

    RECT client;
    ::GetClientRect(field, &client);
    const auto xOf = [field](std::size_t at) {
        // The low word is a signed x. A character scrolled out to the left has a negative one, and
        // without the cast to short -5 would read as 65531.
        return static_cast<short>(LOWORD(::SendMessageW(field, EM_POSFROMCHAR, at, 0)));
    };
    EXPECT_EQ(TextOf(field), name);
    EXPECT_LT(xOf(name.size() - 1), client.right) << "the last character is out of sight";
    EXPECT_LT(xOf(0), 0) << "the name is shown from its start";
}

// One press of OK: the four fields as typed, and the single message that must follow.
struct TNoticeCase {
    const char* Name;
    std::wstring Input, Output, Before, After;
    // A Caption of "{program}" is replaced by the test program's own name when the row runs. A
    // Focus of None means that the focus stays on the OK button.
    TMessage Expected;
};

void PrintTo(const TNoticeCase& c, std::ostream* os) {
    *os << c.Name;
}

class MainFormNoticeTest : public MainFormTest,
                           public ::testing::WithParamInterface<TNoticeCase> {};

TEST_P(MainFormNoticeTest, ShowsTheMessageAndMovesTheFocus) {
    WriteFile("in.txt", kSampleInput);
    // Present before the press in each row, so that a refused or failed conversion that touched it
    // would be noticed.
    WriteFile("out.txt", kEarlierOutput);
    const TNoticeCase& c = GetParam();
    Type(TControl::InputFilename, c.Input);
    Type(TControl::Outputfilename, c.Output);
    Type(TControl::BeforeCtrl, c.Before);
    Type(TControl::AfterCtrl, c.After);
    ::SetFocus(Field(TControl::OKButton));

    ConvertAndWait();

    // Asserted, not just expected, because the element is read below.
    ASSERT_EQ(prompts_.Shown.size(), 1u);
    TMessage expected = c.Expected;
    if (expected.Caption == "{program}") {
        expected.Caption = ProgramName();
    }
    EXPECT_EQ(prompts_.Shown[0], expected);
    // Turns the message's field into the window's control. None falls through to the OK button,
    // which was given the focus before the press.
    const TControl focus = c.Expected.Focus == TField::InputFilename    ? TControl::InputFilename
                           : c.Expected.Focus == TField::Outputfilename ? TControl::Outputfilename
                           : c.Expected.Focus == TField::BeforeCtrl     ? TControl::BeforeCtrl
                           : c.Expected.Focus == TField::AfterCtrl      ? TControl::AfterCtrl
                                                                        : TControl::OKButton;
    EXPECT_EQ(::GetFocus(), Field(focus));
    // Only the row that ends in "Information" may change out.txt; the others must leave the
    // earlier output as it was.
    EXPECT_EQ(ReadFile("out.txt"),
              c.Expected.Caption == "Information" ? kSampleConverted : kEarlierOutput);
}

// Each row after "Done" departs from it in one field. "Identical" differs from the input name only
// in case, which must still count as the same file.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainFormNoticeTest,
    ::testing::Values(
        TNoticeCase{"Done",
                    L"in.txt",
                    L"out.txt",
                    L"<#",
                    L"#>",
                    {"Information", TMessageIcon::Information, "Done.",
                     "1 CR LF and 1 CR line ends. Most frequent codes: 9 TAB once, 13 CR once.",
                     TField::None}},
        TNoticeCase{"MissingInput",
                    L"nö.txt",
                    L"out.txt",
                    L"<#",
                    L"#>",
                    {"Error", TMessageIcon::Error, "Could not open input file nö.txt", "",
                     TField::InputFilename}},
        TNoticeCase{"NoOutputName",
                    L"in.txt",
                    L"",
                    L"<#",
                    L"#>",
                    {"Warning", TMessageIcon::Warning, "Please enter output file name!", "",
                     TField::Outputfilename}},
        TNoticeCase{"NoBefore",
                    L"in.txt",
                    L"out.txt",
                    L"",
                    L"#>",
                    {"Warning", TMessageIcon::Warning, "Please enter String before Ansi Code!", "",
                     TField::BeforeCtrl}},
        TNoticeCase{"NoAfter",
                    L"in.txt",
                    L"out.txt",
                    L"<#",
                    L"",
                    {"Warning", TMessageIcon::Warning, "Please enter String after Ansi Code!", "",
                     TField::AfterCtrl}},
        TNoticeCase{"Identical",
                    L"in.txt",
                    L"IN.TXT",
                    L"<#",
                    L"#>",
                    {"Error", TMessageIcon::Error,
                     "Input file name and output file name must not be identical.", "",
                     TField::InputFilename}},
        TNoticeCase{"FailureWithTheSystemsReason",
                    L"in.txt",
                    L"nowhere\\out.txt",
                    L"<#",
                    L"#>",
                    {"{program}", TMessageIcon::Error, "Cannot create file nowhere\\out.txt.",
                     ReasonText(ERROR_PATH_NOT_FOUND), TField::None}}),
    [](const auto& row) { return std::string(row.param.Name); });

// A pipe that nobody writes keeps the conversion waiting until it is cancelled.
class MainFormBusyTest : public MainFormTest {
protected:
    MainFormBusyTest() {
        // A client can open the instance as soon as it is created, so ConnectNamedPipe is not
        // needed. Only one instance is allowed: creating it again fails while this one is open, so
        // these tests cannot run side by side.
        pipe_ = ::CreateNamedPipeW(kPipe, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096,
                                   4096, 0, nullptr);
        WriteFile("out.txt", kEarlierOutput);
        Type(TControl::InputFilename, kPipe);
        Type(TControl::Outputfilename, L"out.txt");
    }
    // Runs before the base fixture destroys the window. Closing the server's end breaks the pipe,
    // so a read still waiting after a failed test returns.
    ~MainFormBusyTest() override { ::CloseHandle(pipe_); }

    static constexpr const wchar_t* kPipe = L"\\\\.\\pipe\\kestrand-window-test";
    HANDLE pipe_;
};

TEST_F(MainFormBusyTest, ProgressWindowCancelsAndTheWindowGoesOn) {
    form_->OKButtonClick();
    // The progress window is found by its title, so the test pumps until it has appeared.
    ASSERT_TRUE(PumpUntil([] { return ::FindWindowW(nullptr, L"Converting") != nullptr; }));
    // Disabled while converting, so that a second conversion cannot be started over the first.
    EXPECT_FALSE(::IsWindowEnabled(Field(TControl::OKButton)));
    const HWND progress = ::FindWindowW(nullptr, L"Converting");

    ::PostMessageW(::GetDlgItem(progress, IDCANCEL), WM_KEYDOWN, VK_ESCAPE, 0);

    ASSERT_TRUE(PumpUntil([this] { return !form_->Busy(); }));
    EXPECT_FALSE(::IsWindow(progress));
    EXPECT_TRUE(::IsWindowEnabled(Field(TControl::OKButton)));
    // A cancel by the user is not reported as an error.
    EXPECT_TRUE(prompts_.Shown.empty());
    EXPECT_EQ(ReadFile("out.txt"), kEarlierOutput);
    // The input is a pipe, so out.txt is the only file to expect; anything else would be a
    // leftover of the cancelled conversion.
    EXPECT_EQ(ListFolder("."), (std::vector<std::string>{"out.txt"}));
}

TEST_F(MainFormBusyTest, ClosingCancelsFirstThenCloses) {
    form_->OKButtonClick();
    // OKButtonClick returns with the conversion still under way, so the close request below meets
    // a busy window.
    ASSERT_TRUE(form_->Busy());

    ::PostMessageW(form_->Handle(), WM_CLOSE, 0, 0);

    // The window may go only once the waiting conversion has been cancelled, so its end is pumped
    // for, not checked at once.
    ASSERT_TRUE(PumpUntil([this] { return Closed(); }));
    EXPECT_TRUE(prompts_.Shown.empty());
    EXPECT_EQ(ReadFile("out.txt"), kEarlierOutput);
    EXPECT_EQ(ListFolder("."), (std::vector<std::string>{"out.txt"}));
}

} // namespace
} // namespace testing
} // namespace kestrand
