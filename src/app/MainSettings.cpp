// The main window's settings, its command line and the auto-start.
#include "app/ColorBox.h"
#include "app/Main.h"
#include "app/PlaybackLoop.h"
#include "app/SettingsKeys.h"
#include "platform/ColorNames.h"
#include "shared/SaveDesktop.h"
#include "shared/untAuxiliarXE.h"
#include "ui_Main.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace {

// The window position's value before any was saved.
constexpr int kNotSaved = -999999;

} // namespace

void TfrmMarovane::LoadStartSettings()
{
    TSaveDesktop& store = *m_pSaveDesktop1;
    // Timing in the inspector as milliseconds.
    m_bTimeInspectorMSec =
        store.AdicionarVariavel(SettingsKeys::kTimeInspectorMSec, &m_bTimeInspectorMSec, false);
    ui->IncioFimMilisegundos1->setChecked(m_bTimeInspectorMSec);
    // The composition's repeat time, seconds, kept in days.
    m_iTempoReiniciaComposicao = store.AdicionarVariavel(QStringLiteral("TimeReinitCompositions"),
                                                         &m_iTempoReiniciaComposicao, 120);
    m_dTempoReiniciaComp = SecondsToDays(m_iTempoReiniciaComposicao);
    // The checkerboard instead of the live source.
    m_bUseCheckBackground = store.AdicionarVariavel(QStringLiteral("bUseCheckBackground"),
                                                    &m_bUseCheckBackground, true);
}

void TfrmMarovane::RestoreWindowPosition()
{
    m_iPosX = m_pSaveDesktop1->AdicionarVariavel(SettingsKeys::kWindowPosX, &m_iPosX, kNotSaved);
    m_iPosY = m_pSaveDesktop1->AdicionarVariavel(SettingsKeys::kWindowPosY, &m_iPosY, kNotSaved);
    if (m_iPosX != kNotSaved || m_iPosY != kNotSaved) {
        move(m_iPosX, m_iPosY);
    } else if (const QScreen* pScreen = QGuiApplication::primaryScreen()) {
        QRect oFrame = frameGeometry();
        oFrame.moveCenter(pScreen->availableGeometry().center());
        move(oFrame.topLeft());
    }
}

void TfrmMarovane::LoadSafeAreaSettings()
{
    m_sColorSafeArea = m_pSaveDesktop1->AdicionarVariavel(
        SettingsKeys::kColorSafeArea, &m_sColorSafeArea, QStringLiteral("clWhite"));
    m_bUseSafeArea =
        m_pSaveDesktop1->AdicionarVariavel(SettingsKeys::kUseSafeArea, &m_bUseSafeArea, true);
    m_pPlaybackLoop->setUseSafeArea(m_bUseSafeArea);
    ui->CheckBoxSafeArea->setChecked(m_bUseSafeArea);
    ColorBox::select(ui->ColorBoxSafeArea, StringToColorDef(m_sColorSafeArea, 0xFFFFFF));
}

void TfrmMarovane::LoadSettings()
{
    // 1. The settings file in the per-user folder.
    m_pSaveDesktop1->SetStoreIni(TCustomSaveDesktop::toUserSettingsFolder);

    // 2. The tools' options and the auto-start.
    TSaveDesktop& store = *m_pSaveDesktop1;
    m_sCorRectangleInicio = store.AdicionarVariavel(
        QStringLiteral("CorRectangleInicio"), &m_sCorRectangleInicio, QStringLiteral("clSilver"));
    m_sCorRectangleFinal = store.AdicionarVariavel(QStringLiteral("CorRectangleFinal"),
                                                   &m_sCorRectangleFinal, QStringLiteral("clGray"));
    m_sTextoCorFonte = store.AdicionarVariavel(QStringLiteral("TextoCorFonte"), &m_sTextoCorFonte,
                                               QStringLiteral("clBlack"));
    m_sTextoFontName = store.AdicionarVariavel(QStringLiteral("TextoFontName"), &m_sTextoFontName,
                                               QStringLiteral("Arial"));
    m_iTextoTamFonte =
        store.AdicionarVariavel(QStringLiteral("TextoTamFonte"), &m_iTextoTamFonte, 20);
    m_bIniciarAuto = store.AdicionarVariavel(QStringLiteral("IniciarAuto"), &m_bIniciarAuto, false);
    m_sLastFileReader =
        store.AdicionarVariavel(QStringLiteral("UltimoArqReader"), &m_sLastFileReader, QString());
    m_iTipoGradiente =
        store.AdicionarVariavel(QStringLiteral("TipoGradRectangle"), &m_iTipoGradiente, 0);
    m_iImagemAltura = store.AdicionarVariavel(QStringLiteral("ImagemAltura"), &m_iImagemAltura, 0);
    m_iImagemLargura =
        store.AdicionarVariavel(QStringLiteral("ImagemLargura"), &m_iImagemLargura, 0);
    m_iImagemTransp = store.AdicionarVariavel(QStringLiteral("ImagemTransp"), &m_iImagemTransp, 0);
    m_bImagemAltLargAuto =
        store.AdicionarVariavel(QStringLiteral("ImagemAltLargAuto"), &m_bImagemAltLargAuto, true);
    m_sAppDestination = store.AdicionarVariavel(QStringLiteral("AppDestination"),
                                                &m_sAppDestination, QStringLiteral("Tavrix"));

    // 3. The picture dialog's first folder.
    m_sInicialPath = store.AdicionarVariavel(QStringLiteral("ImgDirPath"), &m_sInicialPath,
                                             GetShellFolderPath(CSIDL_PERSONAL));

    // 4. The compositions folder, created when missing.
    QString sDefaultSavePath = GetUserDataFolder(m_sAppDestination);
    if (!sDefaultSavePath.endsWith(QLatin1Char('/')))
        sDefaultSavePath += QLatin1Char('/');
    sDefaultSavePath += QStringLiteral("CGProjects");
    m_sSavePath = store.AdicionarVariavel(SettingsKeys::kSavePath, &m_sSavePath, sDefaultSavePath);
    if (!m_sSavePath.isEmpty())
        QDir().mkpath(m_sSavePath);

    // 5. The tool controls take the values; the spin boxes bring them into their ranges.
    ColorBox::select(ui->cxColorComboBoxRectangleInicio,
                     StringToColorDef(m_sCorRectangleInicio, 0xFFFFFF));
    ColorBox::select(ui->cxColorComboBoxRectangleFinal,
                     StringToColorDef(m_sCorRectangleFinal, 0xFFFFFF));
    ColorBox::select(ui->cxColorComboBoxTextoCorFonte, StringToColorDef(m_sTextoCorFonte, 0));
    ui->cxFontNameTexto->setCurrentFont(QFont(m_sTextoFontName));
    ui->cxFontNameTexto->setEditText(m_sTextoFontName); // a font this machine lacks stays named
    ui->SpinEditTextoTamanho->setValue(m_iTextoTamFonte);
    ui->CheckBoxSalvarArquivo->setChecked(m_bIniciarAuto);
    ui->ComboRetangleTipoGradiente->setCurrentIndex(m_iTipoGradiente < 0 ? 0 : m_iTipoGradiente);
    ui->SpinEditImagemAltura->setValue(m_iImagemAltura);
    ui->SpinEditImagemLargura->setValue(m_iImagemLargura);
    ui->SpinEditImagemTransp->setValue(m_iImagemTransp);
    ui->CheckBoxImagemAltLargAuto->setChecked(m_bImagemAltLargAuto);

    // 6. The image size boxes follow "Automático".
    CheckBoxImagemAltLargAutoClick();

    // 7. and 8. The command line, and whether the auto-start runs.
    ProcessCommandLine();
    if (!m_sLiveInput.isEmpty() ||
        (m_bIniciarAuto && !m_sLastFileReader.isEmpty() && QFileInfo(m_sLastFileReader).isFile()))
        m_pTimerIniciarAuto->start();
}

void TfrmMarovane::SaveSettings()
{
    // The tool controls are the working copy of their settings.
    m_sCorRectangleInicio =
        ColorNames::colorToString(ColorBox::selected(ui->cxColorComboBoxRectangleInicio));
    m_sCorRectangleFinal =
        ColorNames::colorToString(ColorBox::selected(ui->cxColorComboBoxRectangleFinal));
    m_sTextoCorFonte =
        ColorNames::colorToString(ColorBox::selected(ui->cxColorComboBoxTextoCorFonte));
    m_sTextoFontName = ui->cxFontNameTexto->currentText();
    m_iTextoTamFonte = ui->SpinEditTextoTamanho->value();
    m_bIniciarAuto = ui->CheckBoxSalvarArquivo->isChecked();
    // An editable list: a typed text that is no entry has no index.
    const int iGradient =
        ui->ComboRetangleTipoGradiente->findText(ui->ComboRetangleTipoGradiente->currentText());
    m_iTipoGradiente = iGradient;
    m_iImagemAltura = ui->SpinEditImagemAltura->value();
    m_iImagemLargura = ui->SpinEditImagemLargura->value();
    m_iImagemTransp = ui->SpinEditImagemTransp->value();
    m_bImagemAltLargAuto = ui->CheckBoxImagemAltLargAuto->isChecked();
    m_pSaveDesktop1->ExportaControles();
}

void TfrmMarovane::ProcessCommandLine()
{
    // 1. Without exactly three parameters only the checkerboard opens.
    if (m_oParams.size() != 3) {
        LoadCheckerboard();
        return;
    }
    // 2. and 3. The composition, and its folder as the compositions folder, stored at once.
    m_sXMLToLoad = m_oParams[0];
    const int iSlash = m_sXMLToLoad.lastIndexOf(QLatin1Char('/'));
    m_sSavePath = iSlash >= 0 ? m_sXMLToLoad.left(iSlash + 1) : QString();
    m_pSaveDesktop1->ExportaControle(SettingsKeys::kSavePath);
    // 4. The input number; a text that is no integer counts as 1.
    bool bOk = false;
    const int iInput = m_oParams[1].trimmed().toInt(&bOk, 10);
    m_iApplicationTag = bOk ? iInput : 1;
    // 5. What plays behind the composition. 6. The description has no effect.
    if (m_bUseCheckBackground) {
        m_sLiveInput = QStringLiteral("Checkered");
        LoadCheckerboard();
    } else if (m_iApplicationTag == 99) {
        m_sLiveInput = QStringLiteral("live://TavrixPGMOut");
    } else {
        m_sLiveInput = QStringLiteral("live://TavrixInput") + QString::number(m_iApplicationTag);
    }
}

void TfrmMarovane::TimerIniciarAutoTimer()
{
    m_pTimerIniciarAuto->stop();
    if (m_sLiveInput.isEmpty()) {
        // A file that no longer opens leaves the checkerboard playing; the log says why.
        OpenBackground(m_sLastFileReader, QFileInfo(m_sLastFileReader).fileName(), false);
        return;
    }
    if (m_sLiveInput == QLatin1String("Checkered")) {
        ui->lbNome->setText(QStringLiteral("Tavrix"));
    } else {
        OpenInReader(m_sLiveInput);
        ui->lbNome->setText(m_iApplicationTag == 99
                                ? QStringLiteral("Tavrix")
                                : QStringLiteral("Entrada ") + QString::number(m_iApplicationTag));
    }
    // As after "Abrir", the composition is the only undo state.
    if (!m_sXMLToLoad.isEmpty() && QFileInfo(m_sXMLToLoad).isFile())
        LoadComposition(m_sXMLToLoad, true);
}

quint32 TfrmMarovane::StringToColorDef(const QString& sColor, quint32 oDefault)
{
    quint32 iColor = 0;
    return ColorNames::stringToColor(sColor, &iColor) ? iColor : oDefault;
}

QString TfrmMarovane::GetShellFolderPath(int iFolder)
{
    return GetSpecialFolderPath(iFolder);
}

void TfrmMarovane::SalvarPosiodaJanela1Click()
{
    m_iPosY = y();
    m_iPosX = x();
    m_pSaveDesktop1->ExportaControle(SettingsKeys::kWindowPosY);
    m_pSaveDesktop1->ExportaControle(SettingsKeys::kWindowPosX);
}

void TfrmMarovane::IncioFimMilisegundos1Click()
{
    m_bTimeInspectorMSec = ui->IncioFimMilisegundos1->isChecked();
    m_pSaveDesktop1->ExportaControle(SettingsKeys::kTimeInspectorMSec);
    ShowSelectedInInspector(true);
}
