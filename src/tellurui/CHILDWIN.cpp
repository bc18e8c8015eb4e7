#include "tellurui/CHILDWIN.h"

#include "ui_CHILDWIN.h"

#include "controls/DUVDrawLabel.h"
#include "controls/DUVLabel.h"
#include "controls/Popupmsg.h"
#include "data/QuantityText.h"
#include "platform/Cp1252.h"
#include "platform/Strings.h"
#include "platform/FileText.h"
#include "tellurui/FormLabels.h"
#include "tellurui/FreeOnPool.h"
#include "tellurui/MeasurementGrid.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <map>

namespace {

constexpr int kDefaultRowHeight = 20;
constexpr int kTitleRowHeight = 40;
// The height of the details panel with its details folded away.
constexpr int kFoldedHeight = 35;

} // namespace

void ClearWeakSupplyReadings(coTellurACDFile& data)
{
    const std::size_t count = std::min(data.Measurements.size(), data.MeasurementInfos.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (data.MeasurementInfos[i].Status & kStatusPowerWeak)
            data.Measurements[i] = rsProbeMeasurement{};
    }
}

TMDIChild::TMDIChild(QWidget* owner, TChildClosingEvent onChildClosing, std::unique_ptr<coTellurACDFile> data)
    : QWidget(owner)
    , Data(std::move(data))
    , OnChildClosing(std::move(onChildClosing))
    , ui(std::make_unique<Ui::TMDIChild>())
    , TGDELabelDefault(new TGDEDrawLabel(this))
    , TGDELabelInfo(new TGDEDrawLabel(this))
{
    setAttribute(Qt::WA_DeleteOnClose);

    // The captions: no border, text at the west side; the values: a lowered frame, text centred.
    SetUpCaptionLook(TGDELabelDefault);
    TGDELabelInfo->setObjectName(QStringLiteral("TGDELabelInfo"));
    SetUpValueLook(TGDELabelInfo);

    ui->setupUi(this);
    SetUpFormLabels(this, TGDELabelInfo);
    connect(ui->btnShowSetup, &QPushButton::clicked, this, [this] { btnShowSetupClick(); });

    model_ = new TMeasurementModel(this);
    TMeasurementGrid* grid = ui->sgridMeasurements;
    grid->setModel(model_);
    // The grid fills what the details leave and gives up its height first: in a short window it
    // shrinks below the details rather than covering them.
    grid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    // The form's sizes, larger where the grid's font needs more room.
    grid->SetDefaultRowHeight(grid->FittingRowHeight(1, kDefaultRowHeight));
    grid->UseFormColWidths();

    // Done here rather than when the window is first shown, so that a save never depends on
    // whether the window was shown.
    if (Data)
        ClearWeakSupplyReadings(*Data);
}

TMDIChild::~TMDIChild()
{
    // Handing back the memory of a large data set takes a while: it is freed on a thread of the
    // pool, after the grid, its width scan and the model, which read it, are gone.
    if (!Data)
        return;
    delete ui->sgridMeasurements;
    delete model_;
    FreeOnPool(std::move(Data));
}

TMeasurementGrid* TMDIChild::Grid() const
{
    return ui->sgridMeasurements;
}

bool TMDIChild::SaveToFile(const QString& fileName) const
{
    return Data && Data->Write(fileName.toUtf8().constData());
}

void TMDIChild::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TMDIChild::FormShow()
{
    // A window is filled once; showing it again (restoring it, say) changes nothing.
    if (filled_)
        return;
    filled_ = true;

    btnShowSetupClick();
    TMeasurementGrid* grid = ui->sgridMeasurements;
    grid->SetRowHeight(0, grid->FittingRowHeight(2, kTitleRowHeight));
    if (!Data)
        return;

    ShowDetails();
    model_->SetDataSet(Data.get());
    widthScan_ = new coColumnWidthScan(*grid, *Data);
    widthScan_->Start();
    if (model_->rowCount() > 0)
        grid->setCurrentIndex(model_->index(0, 0));
}

void TMDIChild::ShowDetails()
{
    const rsLogger& logger = Data->Logger;
    const rsProbe& probe = Data->Probe;
    ui->lblLoggerType->SetCaption(FromCp1252(logger.LoggerType));
    ui->lblLoggerSerialNo->SetCaption(FromCp1252(logger.SerialNo));
    ui->lblLoggerFirmware->SetCaption(FromCp1252(logger.Firmware));
    ui->lblProbeType->SetCaption(FromCp1252(probe.ProbeType));
    ui->lblProbeSerialNo->SetCaption(FromCp1252(probe.SerialNo));
    ui->lblProbeTagNo->SetCaption(FromCp1252(probe.TagNo));
    ui->mmoProbeDescription->setPlainText(FromCp1252(probe.Description));
    ui->lblProbeArea->SetCaption(FromCp1252(FormatProbeArea(probe, tkDisplay)));
    ui->lblProbeRc->SetCaption(FromCp1252(FormatCertificateRc(probe, tkDisplay)));
    ui->lblProbeRr->SetCaption(FromCp1252(FormatCertificateRr(probe, tkDisplay)));
    ui->lblProbeThickness->SetCaption(FromCp1252(FormatInitialThickness(probe, tkDisplay)));
    ui->lblProbeNumber->SetCaption(FromCp1252(FormatProbeNumber(probe, tkDisplay)));
    PlaceDetails();
}

// The details shown whole: each column of captions or values as wide as the form makes it or as
// its widest text needs, the columns at the form's distances from each other; the two captions of
// the initial thickness side by side on its row; the description as wide as the columns above it.
// Where the details need more room than the form gives, the window becomes wider.
void TMDIChild::PlaceDetails()
{
    TGDELabel* initial = ui->lblProbeInitialCaption;
    TGDELabel* thickness = ui->lblProbeThicknessCaption;
    struct sColumn {
        int formWidth = 0;
        int width = 0;
        int left = 0;
    };
    std::map<int, sColumn> columns; // by the form's left edge
    const QList<TGDELabel*> labels = ui->panSetup->findChildren<TGDELabel*>();
    for (const TGDELabel* label : labels) {
        if (label == thickness)
            continue;
        sColumn& column = columns[label->x()];
        const int needed = label == initial ? initial->CaptionWidth() - 4 + thickness->CaptionWidth()
                                            : label->CaptionWidth();
        column.formWidth = std::max(column.formWidth, label->width());
        column.width = std::max({column.width, column.formWidth, needed});
    }
    int formEnd = 0;
    int end = 0;
    for (auto& [formLeft, column] : columns) {
        // The form's gap before the column stays.
        column.left = formEnd == 0 ? formLeft : end + formLeft - formEnd;
        formEnd = formLeft + column.formWidth;
        end = column.left + column.width;
    }
    QPlainTextEdit* description = ui->mmoProbeDescription;
    const int descriptionLeft = columns[description->x()].left;
    description->setGeometry(descriptionLeft, description->y(), end - descriptionLeft, description->height());
    for (TGDELabel* label : labels) {
        if (label != thickness) {
            const sColumn& column = columns[label->x()];
            label->setGeometry(column.left, label->y(), column.width, label->height());
        }
    }
    const QRect row = ui->lblProbeThickness->geometry();
    // Captions have no frame: the two words a space apart.
    initial->setGeometry(initial->x(), row.y(), initial->CaptionWidth() - 4, row.height());
    thickness->setGeometry(initial->geometry().right() + 1, row.y(), thickness->CaptionWidth(), row.height());
    const int margin = 8;
    ui->panSetup->setMinimumWidth(end + margin);
}

void TMDIChild::btnShowSetupClick()
{
    if (ui->btnShowSetup->text().contains(LoadStr(10117))) {
        ui->btnShowSetup->setText(LoadStr(10055));
        ui->panProbeDetails->setVisible(true);
        ui->panSetup->setFixedHeight(ui->panProbeDetails->height() + kFoldedHeight);
    } else {
        ui->panSetup->setFixedHeight(kFoldedHeight);
        ui->panProbeDetails->setVisible(false);
        ui->btnShowSetup->setText(LoadStr(10118));
    }
}

void TMDIChild::closeEvent(QCloseEvent* event)
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    event->accept();
    FormClose();
}

void TMDIChild::FormCloseQuery(bool& CanClose)
{
    CanClose = true;
    if (!Unsaved || !AskOnClose)
        return;
    switch (PopupYesNoCancel(TextWithFileName(10135, windowTitle()))) {
    case mrYes:
        NotifyClosing();
        CanClose = !Unsaved;
        break;
    case mrNo:
        Unsaved = false;
        NotifyClosing();
        break;
    default:
        CanClose = false;
        break;
    }
}

void TMDIChild::FormClose()
{
    // Closing without the question (AskOnClose off) still offers the owner to save.
    if (Unsaved)
        NotifyClosing();
}

void TMDIChild::NotifyClosing()
{
    if (OnChildClosing)
        OnChildClosing(this);
}
