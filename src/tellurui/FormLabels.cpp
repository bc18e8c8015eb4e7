/*
 * Gives a form built by uic its drawn-label setup. Each TGDELabel either shows its own "Caption"
 * property with no draw label, or draws its value through the shared values label. The look
 * helpers set border and text position, and the font helper fixes font and size once the form has
 * been laid out.
 */
#include "tellurui/FormLabels.h"

#include "controls/DUVDrawBox.h"
#include "controls/DUVDrawLabel.h"
#include "controls/DUVLabel.h"

#include <QFont>
#include <QVariant>
#include <QWidget>

void SetUpFormLabels(QWidget* form, TGDEDrawLabel* values)
{
    for (TGDELabel* label : form->findChildren<TGDELabel*>()) {
        const QVariant caption = label->property("Caption");
        // QObject::property gives an invalid QVariant when the form never set "Caption", so only
        // labels that have the property become captions.
        if (caption.isValid()) {
            label->SetCaption(caption.toString());
            label->SetLabel(nullptr);
        } else {
            label->SetLabel(values);
        }
    }
}

void SetUpFormFontAndSize(QWidget* form)
{
    QFont font = form->font();
    font.setFamily(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    form->setFont(font);
    // Freezing the current size keeps the laid-out size even though the new font measures
    // differently.
    form->setFixedSize(form->size());
}

void SetUpCaptionLook(TGDEDrawLabel* captions)
{
    captions->setObjectName(QStringLiteral("TGDELabelDefault"));
    captions->Border()->SetBorderType(TGDEDrawBox::btNone);
    captions->Label()->SetTextPos(TGDEDrawText::tpWest);
}

void SetUpValueLook(TGDEDrawLabel* values)
{
    values->Border()->SetBorderType(TGDEDrawBox::btFrame);
    values->Border()->SetBorderStyle(TGDEDrawBox::bsLowered);
    values->Label()->SetTextPos(TGDEDrawText::tpCenter);
}
