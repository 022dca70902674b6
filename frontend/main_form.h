#pragma once

#include "frontend/save_chooser.h"
#include "transcription/conversion_request.h"
#include "ui_main_form.h"

#include <QDialog>
#include <QFileDialog>

namespace kestrand {

class TModalRunner;

// The one window: the four fields of a conversion, the two file choosers, OK and Cancel.
class TMainForm : public QDialog, private Ui::TMainForm {
    Q_OBJECT

public:
    explicit TMainForm(TModalRunner& modalRunner, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void SelInputFileButtonClick();
    void SelOutputFileButtonClick();
    void CancelButtonClick();
    void OKButtonClick();

private:
    void Choose(QFileDialog& chooser, const QString& title, QFileDialog::AcceptMode acceptMode,
                QFileDialog::FileMode fileMode, QLineEdit& field);
    QWidget* FieldWidget(TField field);

    TModalRunner& modalRunner_;
    QFileDialog OpenInputDlg;
    TSaveChooser SaveOutputDlg;
};

} // namespace kestrand
