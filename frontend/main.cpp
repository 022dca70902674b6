#include "frontend/application.h"
#include "frontend/main_form.h"
#include "frontend/modal_runner.h"

int main(int argc, char* argv[]) {
    kestrand::TModalRunner modalRunner;
    kestrand::TApplication application(argc, argv, modalRunner);
    kestrand::TMainForm MainForm(modalRunner);
    MainForm.show();
    // Without a window manager a new window does not get the keyboard by itself.
    MainForm.activateWindow();
    return application.exec();
}
