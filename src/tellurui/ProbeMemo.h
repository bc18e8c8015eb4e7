// TProbeMemo: the probe description field of the control panel. A wrapped text of at most
// MaxLength characters on one logical line: Enter is left to the dialog (it presses the default
// button), and line breaks that arrive by pasting are removed.
#pragma once

#include <QPlainTextEdit>

class TProbeMemo : public QPlainTextEdit {
    Q_OBJECT

public:
    static constexpr int MaxLength = 80;

    explicit TProbeMemo(QWidget* parent = nullptr);

    QString Text() const { return toPlainText(); }
    void SetText(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Removes line breaks and cuts the text to MaxLength, keeping the cursor where it was.
    void Tidy();

    bool tidying_ = false;
};
