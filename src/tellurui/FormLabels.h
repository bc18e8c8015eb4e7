// The drawn labels of a form built by uic: a label with a "Caption" property names a field and is
// painted by the form's TGDELabelDefault; every other label shows a value through values.
#pragma once

class QWidget;
class TGDEDrawLabel;

void SetUpFormLabels(QWidget* form, TGDEDrawLabel* values);

// The form's caption look, named TGDELabelDefault: no border, text at the west side.
void SetUpCaptionLook(TGDEDrawLabel* captions);
// A value look: a lowered frame, text centred.
void SetUpValueLook(TGDEDrawLabel* values);

// After setupUi: the form's font is Tahoma at 11 pixels and its size the one it was laid out at.
void SetUpFormFontAndSize(QWidget* form);
