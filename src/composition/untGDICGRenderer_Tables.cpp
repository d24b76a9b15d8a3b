// The CSV and TXT data tables of special texts.

#include "composition/DelimitedText.h"
#include "composition/untGDICGRenderer.h"
#include "platform/Codec1252.h"
#include "platform/Errors.h"
#include "platform/TextFile.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

using TTable =
    std::array<std::array<QByteArray, TGDICGRenderer::kTableSize>, TGDICGRenderer::kTableSize>;

void ClearCells(TTable& table)
{
    for (auto& column : table) {
        for (QByteArray& cell : column)
            cell.clear();
    }
}

// A cell holds the text in the 8-bit code page, cut to its first 255 characters.
QByteArray ToCell(const QString& sText)
{
    return Codec1252::encode(sText).left(TGDICGRenderer::kMaxCellLength);
}

QString CellText(const TTable& table, int i, int j)
{
    if (i < 0 || i >= TGDICGRenderer::kTableSize || j < 0 || j >= TGDICGRenderer::kTableSize)
        return QString();
    return Codec1252::decode(table[i][j]);
}

// The file name with its extension (from the last "." after the last folder delimiter)
// replaced by sExt; a name without extension gets sExt appended.
QString ChangeFileExt(const QString& sFileName, const QString& sExt)
{
    const qsizetype dot = sFileName.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = sFileName.lastIndexOf(QLatin1Char('/'));
    if (dot < 0 || dot < slash)
        return sFileName + sExt;
    return sFileName.left(dot) + sExt;
}

QStringList ReadLines(const QString& sFileName)
{
    bool ok = false;
    const QString text = TextFile::read(sFileName, &ok);
    if (!ok)
        throw EMarovaneError(
            QStringLiteral("Cannot open file \"%1\".").arg(sFileName),
            QStringLiteral("o arquivo de dados \"%1\" não pôde ser lido").arg(sFileName));
    return TextFile::splitLines(text);
}

} // namespace

double TGDICGRenderer::FileAge(const QString& sFileName)
{
    const QFileInfo info(sFileName);
    if (!info.isFile())
        return -1.0;
    const QDateTime written = info.lastModified(); // local time
    const QDate date = written.date();
    const QTime time = written.time();
    const int year = date.year() - 1980;
    if (year < 0 || year > 127)
        return -1.0;
    const quint32 packedDate = (quint32(year) << 9) | (quint32(date.month()) << 5) | date.day();
    const quint32 packedTime =
        (quint32(time.hour()) << 11) | (quint32(time.minute()) << 5) | quint32(time.second() / 2);
    return double((packedDate << 16) | packedTime);
}

void TGDICGRenderer::ClearCSVInfo()
{
    ClearCells(*m_vsCSVInfo);
    m_dCSVFileModification = -1.0;
}

void TGDICGRenderer::ClearTXTInfo()
{
    ClearCells(*m_vsTXTInfo);
    m_dTXTFileModification = -1.0;
}

void TGDICGRenderer::forgetMissingFile(std::unique_ptr<TTable>& table, double& dStamp)
{
    QMutexLocker lock(&m_oTablesLock);
    if (dStamp > 0)
        ClearCells(*table);
    dStamp = -1.0;
}

void TGDICGRenderer::UpdateCSVMetadata()
{
    const QString sCSV = ChangeFileExt(GetCompositionFileName(), QStringLiteral(".csv"));
    const double dStamp = FileAge(sCSV);
    if (dStamp <= 0) {
        forgetMissingFile(m_vsCSVInfo, m_dCSVFileModification);
        return;
    }
    {
        QMutexLocker lock(&m_oTablesLock);
        if (!(dStamp > m_dCSVFileModification))
            return;
        // The stamp is taken before the file is read: a file that cannot be read is tried again
        // only once it changes.
        ClearCells(*m_vsCSVInfo);
        m_dCSVFileModification = dStamp;
    }

    const QStringList lines = ReadLines(sCSV);
    auto table = std::make_unique<TTable>();
    for (int r = 0; r < lines.size() && r < kTableSize; ++r) {
        const QStringList cells = DelimitedText::split(lines[r], QLatin1Char(','));
        for (int c = 0; c < cells.size() && c < kTableSize; ++c)
            (*table)[c][r] = ToCell(cells[c]);
    }

    QMutexLocker lock(&m_oTablesLock);
    // A concurrent check may have read a newer file meanwhile; that one stays.
    if (m_dCSVFileModification == dStamp)
        m_vsCSVInfo = std::move(table);
}

void TGDICGRenderer::UpdateTXTMetadata(int iIndex, const QString& sLocalizacao)
{
    const double dStamp = FileAge(sLocalizacao);
    if (dStamp <= 0) {
        forgetMissingFile(m_vsTXTInfo, m_dTXTFileModification);
        return;
    }
    {
        QMutexLocker lock(&m_oTablesLock);
        if (!(dStamp > m_dTXTFileModification))
            return;
    }

    // Read first: a file that cannot be read leaves the table and the stamp as they were.
    const QStringList lines = ReadLines(sLocalizacao);

    QMutexLocker lock(&m_oTablesLock);
    if (!(dStamp > m_dTXTFileModification))
        return;
    m_dTXTFileModification = dStamp;
    ClearCells(*m_vsTXTInfo);
    if (iIndex < 0 || iIndex >= kTableSize)
        return;
    for (int l = 0; l < lines.size() && l < kTableSize; ++l)
        (*m_vsTXTInfo)[iIndex][l] = ToCell(lines[l]);
}

QString TGDICGRenderer::GetCSVInfo(int iColumn, int iRow) const
{
    QMutexLocker lock(&m_oTablesLock);
    return CellText(*m_vsCSVInfo, iColumn, iRow);
}

QString TGDICGRenderer::GetTXTInfo(int iIndex, int iLine) const
{
    QMutexLocker lock(&m_oTablesLock);
    return CellText(*m_vsTXTInfo, iIndex, iLine);
}

double TGDICGRenderer::GetCSVFileModification() const
{
    QMutexLocker lock(&m_oTablesLock);
    return m_dCSVFileModification;
}

double TGDICGRenderer::GetTXTFileModification() const
{
    QMutexLocker lock(&m_oTablesLock);
    return m_dTXTFileModification;
}
