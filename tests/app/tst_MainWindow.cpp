// The main window builds from its form with every named control, caption, hint, menu entry and
// shortcut in place.
#include "app/Main.h"
#include "app/MarovaneApplication.h"
#include "ui_Main.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windowFrame();
    void namedControls_data();
    void namedControls();
    void menuEntries_data();
    void menuEntries();
    void transparencyEntries();
    void toolsAreOneGroup();
    void glossyStyle();

private:
    // The data folder outlives the window, which writes its log there when it closes.
    QTemporaryDir m_oData;
    // Declared after m_oData: members are destroyed in reverse order, so the window is closed
    // while the folder still exists.
    std::unique_ptr<TfrmMarovane> m_pWindow;
};

// Runs once before every other slot, so all slots share one window. XDG_DATA_HOME must point at
// the temporary folder before the window is built, so that what it writes under the data folder
// lands there and not in the user's.
void TestMainWindow::initTestCase()
{
    QVERIFY(m_oData.isValid());
    qputenv("XDG_DATA_HOME", m_oData.path().toLocal8Bit());
    m_pWindow = std::make_unique<TfrmMarovane>();
    m_pWindow->show();
    // The window must be shown and exposed first: an unshown window's tab bar is never visible,
    // which would let windowFrame's hidden-tab check pass regardless.
    QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
}

void TestMainWindow::windowFrame()
{
    // The caption is compared exactly, so any change to the name or version text fails here.
    QCOMPARE(m_pWindow->windowTitle(), QStringLiteral("Marovane v1.2"));
    QVERIFY(m_pWindow->minimumWidth() >= 1100);
    QVERIFY(m_pWindow->minimumHeight() >= 590);
    // Besides the minimums, the actual size is checked, so the window must open at least at 1100
    // by 590.
    QVERIFY(m_pWindow->width() >= 1100 && m_pWindow->height() >= 590);
    // Tool options: the pages' tabs are hidden.
    auto* pPages = m_pWindow->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    QVERIFY(pPages);
    // Four pages, matching the four TabSheet rows in namedControls_data (Selecao, Texto, Imagem,
    // Rectangle).
    QCOMPARE(pPages->count(), 4);
    QVERIFY(!pPages->tabBar()->isVisible());
}

void TestMainWindow::namedControls_data()
{
    // name, class, caption or hint ("" when the control has neither)
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("text");
    struct Row
    {
        const char* name;
        const char* cls;
        const char* text;
    };
    // One row per control. An empty text means only the control's presence and class are checked.
    const Row rows[] = {
        {"btSelecao", "QToolButton", "Seleção"},
        {"btTexto", "QToolButton", "Texto"},
        {"btTextoEspecial", "QToolButton", "Texto Especial"},
        {"btImagem", "QToolButton", "Imagem"},
        {"btImgSeq", "QToolButton", "Imagem Sequencial"},
        {"btRectangle", "QToolButton", "Retângulo"},
        {"btScroll", "QToolButton", "Texto Rolante (Scroll)"},
        {"TabSheetSelecao", "QWidget", ""},
        {"TabSheetTexto", "QWidget", ""},
        {"TabSheetImagem", "QWidget", ""},
        {"TabSheetRectangle", "QWidget", ""},
        {"lbTituloTexto", "QLabel", "Texto:"},
        {"EditTexto", "QLineEdit", ""},
        {"ComboBoxTextoEspecial", "QComboBox", ""},
        {"cxColorComboBoxTextoCorFonte", "QComboBox", ""},
        {"cxFontNameTexto", "QFontComboBox", ""},
        {"SpinEditTextoTamanho", "QSpinBox", ""},
        {"SpinEditTextoTransp", "QSpinBox", ""},
        {"CheckBoxTextoNegrito", "QCheckBox", "Negrito"},
        {"CheckBoxTextoItalico", "QCheckBox", "Itálico"},
        {"CheckBoxTextoSombra", "QCheckBox", "Sombra"},
        {"SpinEditImagemAltura", "QSpinBox", ""},
        {"SpinEditImagemLargura", "QSpinBox", ""},
        {"CheckBoxImagemAltLargAuto", "QCheckBox", "Automático"},
        {"SpinEditImagemTransp", "QSpinBox", ""},
        {"cxColorComboBoxRectangleInicio", "QComboBox", ""},
        {"cxColorComboBoxRectangleFinal", "QComboBox", ""},
        {"SpinEditRectangleAltura", "QSpinBox", ""},
        {"SpinEditRectangleLargura", "QSpinBox", ""},
        {"SpinEditRectangleTransp", "QSpinBox", ""},
        {"ComboRetangleTipoGradiente", "QComboBox", ""},
        {"pnCentral", "QFrame", ""},
        {"pnAjusteSuperior", "QWidget", ""},
        {"pnAjusteInferior", "QWidget", ""},
        {"pnAjusteEsquerda", "QWidget", ""},
        {"pnAjusteDireita", "QWidget", ""},
        {"panelPreview", "QWidget", ""},
        {"lbNome", "QLabel", ""},
        {"Panel1", "QFrame", ""},
        {"trackBarSeek", "QSlider", ""},
        {"labelPos", "QLabel", ""},
        {"buttonFastBackward", "QToolButton", ""},
        {"buttonFrBack", "QToolButton", ""},
        {"buttonReverse", "QToolButton", ""},
        {"buttonPlay", "QToolButton", ""},
        {"buttonFrFwd", "QToolButton", ""},
        {"buttonFastForward", "QToolButton", ""},
        {"checkBoxLoop", "QCheckBox", "Loop"},
        {"checkBoxVideo", "QCheckBox", "Vídeo"},
        {"checkBoxAudio", "QCheckBox", "Volume"},
        {"trackBarVolume", "QSlider", ""},
        {"comboBoxVidFormat", "QComboBox", ""},
        {"bfLoadFundo", "QToolButton", "Carregar Fundo"},
        {"CheckBoxSafeArea", "QCheckBox", "Safe Area"},
        {"ColorBoxSafeArea", "QComboBox", ""},
        {"lbObjetosComposicao", "QLabel", "Objetos da Composição"},
        {"ListBoxListaObjetos", "QListWidget", ""},
        {"btItemUp", "QToolButton", ""},
        {"btItemDown", "QToolButton", ""},
        {"btItemPlay", "QToolButton", ""},
        {"btItemRestart", "QToolButton", ""},
        {"pnTimerComposicao", "QLabel", "0:00:00.0"},
        {"pnInspector", "QWidget", ""},
        {"pnTempoRepeticao", "QFrame", ""},
        {"lbTempoRepeticao", "QLabel", "Tempo Repetição (Segundos):"},
        {"SpinEditTempoReiniciar", "QSpinBox", ""},
        {"btAbrir", "QToolButton", "Abrir Composição"},
        {"btSalvar", "QToolButton", "Salvar"},
        {"btLimpar", "QToolButton", "Limpar Composição"},
        {"CheckBoxSalvarArquivo", "QCheckBox", "Iniciar Auto"},
        {"lbFormatoVideo", "QLabel", "Formato Vídeo:"},
    };
    // The control's name is also the data tag, so a failing row names the missing or wrong
    // control.
    for (const Row& r : rows)
        QTest::newRow(r.name) << QString::fromUtf8(r.name) << QString::fromUtf8(r.cls)
                              << QString::fromUtf8(r.text);
}

void TestMainWindow::namedControls()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, text);
    QWidget* pWidget = m_pWindow->findChild<QWidget*>(name);
    QVERIFY2(pWidget, qPrintable(name));
    // inherits() follows the meta-object chain, so a subclass of the listed class passes. On
    // failure the message shows the class actually found.
    QVERIFY2(pWidget->inherits(className.toLatin1().constData()),
             pWidget->metaObject()->className());
    // Check boxes are QAbstractButtons too, so they are excluded from the tool-button branch: a
    // button's hint is compared, while a check box's or a label's caption is compared.
    if (text.isEmpty())
        return;
    // A tool button shows its hint; a label or a check box its caption.
    if (auto* pButton = qobject_cast<QAbstractButton*>(pWidget);
        pButton && !qobject_cast<QCheckBox*>(pWidget))
        QCOMPARE(pButton->toolTip(), text);
    else if (auto* pCheck = qobject_cast<QCheckBox*>(pWidget))
        QCOMPARE(pCheck->text(), text);
    else if (auto* pLabel = qobject_cast<QLabel*>(pWidget))
        QCOMPARE(pLabel->text(), text);
}

void TestMainWindow::menuEntries_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("entries"); // objectName=caption=shortcut, "-" a separator
    // Entries are listed in menu order. The text after the last '=' is the shortcut, empty when
    // there is none.
    QTest::newRow("PopupMenuObjects") << "PopupMenuObjects"
                                      << QStringList{"Copiar1=Copiar=Ctrl+C",
                                                     "Colar1=Colar=Ctrl+V",
                                                     "Recortar1=Recortar=Ctrl+X",
                                                     "Excluir1=Excluir=Del",
                                                     "-",
                                                     "UndoVoltar1=&Voltar=Ctrl+Z",
                                                     "Refazer1=&Refazer=Ctrl+Shift+Z",
                                                     "-",
                                                     "TamanhoOriginal1=&Tamanho Original...=",
                                                     "-",
                                                     "EditarTexto1=&Editar Texto=",
                                                     "-",
                                                     "Trazerparafrente1=Trazer para &frente=",
                                                     "Enviarparatrs1=Enviar para &trás=",
                                                     "ransparncia1=Transparência="};
    QTest::newRow("PopupMenuInspector")
        << "PopupMenuInspector"
        << QStringList{
               "AplicarInOuIncioFimatodacomposio1=&Aplicar In/Ou/Início/Fim na Composição...=",
               "IncioFimMilisegundos1=Início/Fim Milisegundos=", "-", "Voltar2=&Voltar=Ctrl+Z",
               "Refazer3=&Refazer=Ctrl+Shift+Z"};
    QTest::newRow("PopupMenuOpcoes")
        << "PopupMenuOpcoes"
        << QStringList{"SalvarPosiodaJanela1=Salvar Posição da Janela=", "-",
                       "Voltar1=&Voltar=Ctrl+Z", "Refazer2=&Refazer=Ctrl+Shift+Z"};
}

void TestMainWindow::menuEntries()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, entries);
    auto* pMenu = m_pWindow->findChild<QMenu*>(menu);
    QVERIFY(pMenu);
    const QList<QAction*> oActions = pMenu->actions();
    // The counts are compared first, so the loop's oActions[i] stays in range and extra or missing
    // entries fail here.
    QCOMPARE(oActions.size(), entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        // Separators are matched by position, so an entry moved across a separator fails.
        if (entries[i] == QLatin1String("-")) {
            QVERIFY2(oActions[i]->isSeparator(), qPrintable(QString::number(i)));
            continue;
        }
        // Splitting "TamanhoOriginal1=&Tamanho Original...=" gives three parts, the last empty.
        // This only works while no name or caption contains '='.
        const QStringList oParts = entries[i].split(QLatin1Char('='));
        QCOMPARE(oActions[i]->objectName(), oParts[0]);
        QCOMPARE(oActions[i]->text(), oParts[1]);
        // PortableText yields "Ctrl+Shift+Z" independent of platform and locale, and an empty
        // string for an action without a shortcut.
        QCOMPARE(oActions[i]->shortcut().toString(QKeySequence::PortableText), oParts[2]);
    }
    // These two checks run in every row, whatever menu the row names: Colar1 starts disabled, and
    // IncioFimMilisegundos1 is a checkable entry.
    auto* pColar = m_pWindow->findChild<QAction*>(QStringLiteral("Colar1"));
    QVERIFY(!pColar->isEnabled());
    QVERIFY(m_pWindow->findChild<QAction*>(QStringLiteral("IncioFimMilisegundos1"))->isCheckable());
}

void TestMainWindow::transparencyEntries()
{
    auto* pEntry = m_pWindow->findChild<QAction*>(QStringLiteral("ransparncia1"));
    QVERIFY(pEntry && pEntry->menu());
    const QList<QAction*> oSteps = pEntry->menu()->actions();
    // Ten steps from 0% to 90%. For i = 3, both the caption "30%" and the "Tag" dynamic property
    // 30 are expected.
    QCOMPARE(oSteps.size(), 10);
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(oSteps[i]->text(), QStringLiteral("%1%").arg(i * 10));
        QCOMPARE(oSteps[i]->property("Tag").toInt(), i * 10);
    }
}

// The tool buttons act as one exclusive group: checking one unchecks the other, and clicking the
// checked one leaves it checked.
void TestMainWindow::toolsAreOneGroup()
{
    auto* pSelecao = m_pWindow->findChild<QAbstractButton*>(QStringLiteral("btSelecao"));
    auto* pTexto = m_pWindow->findChild<QAbstractButton*>(QStringLiteral("btTexto"));
    // Relies on no earlier slot having changed the tool. The slots before this one only read the
    // window.
    QVERIFY(pSelecao->isChecked());
    pTexto->click();
    QVERIFY(pTexto->isChecked());
    QVERIFY(!pSelecao->isChecked());
    pTexto->click(); // a tool stays down when clicked again
    QVERIFY(pTexto->isChecked());
    // Back to the selection tool, leaving the window as it started for any slot after this one.
    pSelecao->click();
    QVERIFY(pSelecao->isChecked());
}

void TestMainWindow::glossyStyle()
{
    // Runs last of the slots, so the application-wide style sheet it sets does not affect the
    // checks before it. The sheet must style tool buttons and the central frame by its object
    // name.
    QVERIFY(ApplyGlossyStyle(*qApp, false));
    QVERIFY(qApp->styleSheet().contains(QLatin1String("QToolButton")));
    QVERIFY(qApp->styleSheet().contains(QLatin1String("QFrame#pnCentral")));
}

// Creates the application object and runs the slots in declaration order. The Q_OBJECT class is
// declared in this .cpp, hence the moc include that follows.
QTEST_MAIN(TestMainWindow)
#include "tst_MainWindow.moc"
