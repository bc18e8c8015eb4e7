#include "tellurui/FormLabels.h"

#include "controls/DUVLabel.h"

#include <QVariant>

void SetUpFormLabels(QWidget* form, TGDEDrawLabel* values)
{
    for (TGDELabel* label : form->findChildren<TGDELabel*>()) {
        const QVariant caption = label->property("Caption");
        if (caption.isValid()) {
            label->SetCaption(caption.toString());
            label->SetLabel(nullptr);
        } else {
            label->SetLabel(values);
        }
    }
}
