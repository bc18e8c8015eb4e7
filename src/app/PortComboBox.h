// A drop-down port list that tells when it is about to drop down, so that its owner can fill it
// with the ports present at that moment.
#pragma once

#include <QComboBox>

class TPortComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    void showPopup() override
    {
        emit DropDown();
        QComboBox::showPopup();
    }

signals:
    void DropDown();
};
