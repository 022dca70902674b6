#pragma once

#include "frontend/save_chooser.h"
#include "transcription/conversion_request.h"

#include <QDialog>
#include <QFileDialog>
#include <memory>

class QLineEdit;

namespace Ui {
class TMainForm;
}

namespace kestrand {

class TModalRunner;

// The one window: the four fields of a conversion, the two file choosers, OK and Cancel.
class TMainForm : public QDialog {
    Q_OBJECT

public:
    explicit TMainForm(TModalRunner& modalRunner, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Fills the input field, as a file handed to the program does.
    void SetInputFile(const QString& name);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void SelInputFileButtonClick();
    void SelOutputFileButtonClick();
    void CancelButtonClick();
    void OKButtonClick();

private:
    void Choose(QFileDialog& chooser, const QString& title, QFileDialog::AcceptMode acceptMode,
                QFileDialog::FileMode fileMode, QLineEdit& field);
    void ShowNoticeAndMoveFocus(const TNotice& notice);
    QLineEdit* FieldWidget(TField field);

    TModalRunner& modalRunner_;
    QFileDialog OpenInputDlg;
    TSaveChooser SaveOutputDlg;
    std::unique_ptr<Ui::TMainForm> ui_;
};

} // namespace kestrand
