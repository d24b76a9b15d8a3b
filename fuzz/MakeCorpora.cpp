// Writes the seed corpora of the fuzz targets with the program's own writers: compositions of
// every item kind through the store and the serializer, settings through the settings store and
// the INI writer, generator documents as the store generates them, pictures through QImage, and
// feed, CSV and TXT files as the tickers and tables find them. Media clips and the GIF and TGA
// pictures are made with the ffmpeg command by the build.
//
// Usage: marovane_fuzz_make_corpora <corpora folder>; one sub-folder per target.

#include "composition/untGDICGRenderer.h"
#include "platform/IniFile.h"
#include "platform/TextFile.h"
#include "shared/SaveDesktop.h"
#include "shared/untAuxiliarXE.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <zlib.h>

namespace {

using ItemPtr = TGDICGRenderer::ItemPtr;

// Corpora root taken from the command line; main sets it before any folder() call.
QString g_sOut;

// Ends with status 1; being [[noreturn]], callers need nothing after it.
[[noreturn]] void fail(const QString& sWhat)
{
    std::fprintf(stderr, "marovane_fuzz_make_corpora: %s\n", qPrintable(sWhat));
    std::exit(1);
}

// mkpath also succeeds on an existing folder, so a second run overwrites the seeds. The returned
// path ends in a slash for appending file names.
QString folder(const QString& sTarget)
{
    const QString path = g_sOut + QLatin1Char('/') + sTarget;
    if (!QDir().mkpath(path))
        fail(QStringLiteral("cannot create %1").arg(path));
    return path + QLatin1Char('/');
}

void writeBytes(const QString& sPath, const QByteArray& bytes)
{
    if (!TextFile::writeAtomically(sPath, bytes))
        fail(QStringLiteral("cannot write %1").arg(sPath));
}

void copyFile(const QString& sFrom, const QString& sTo)
{
    // QFile::copy will not replace an existing file, so the target is removed first.
    QFile::remove(sTo);
    if (!QFile::copy(sFrom, sTo))
        fail(QStringLiteral("cannot copy %1 to %2").arg(sFrom, sTo));
}

// One live item of each kind, as the editor adds them.
QList<ItemPtr> everyKind(const QString& sMedia)
{
    QList<ItemPtr> items;
    // SetAlfaEnd then gives it 0.25, a value different from the 0.5 passed here, so the seed
    // carries both.
    auto rect = std::make_shared<TItemGCRectangle>(4, 4, 20, 10, 0x0000FF, 0x00FF00, 0.5,
                                                   TItemGC::Radial, true, QStringLiteral("Caixa"));
    rect->SetAlfaEnd(0.25);
    items << rect;
    // The path names the logo that pictures() writes into the media folder, which main runs before
    // this.
    items << std::make_shared<TItemGCFile>(2, 2, 8, 6, sMedia + QStringLiteral("/logo.png"), 1.0,
                                           QStringLiteral("Logo"));
    // The text holds non-ASCII characters and a '|', so the serializer meets both.
    items << std::make_shared<TItemGCText>(QStringLiteral("Título çã|segunda"), 12, 1, 1, 30, 10,
                                           0xFFFFFF, 0.8, QStringLiteral("DejaVu Sans"), true,
                                           false, true, QStringLiteral("Titulo"));
    // Walks every macro value from hhmm to timer_down_mmss as integers, so a new macro placed
    // inside that range is seeded without change here. The number in each name keeps the names,
    // and so the file names, distinct.
    for (int m = TItemGC::hhmm; m <= TItemGC::timer_down_mmss; ++m) {
        auto special = std::make_shared<TItemGCSpecialText>(
            TItemGC::TSpecialTextMacro(m), 10, 0, 0, 30, 10, 0x00FFFF, 1.0,
            QStringLiteral("DejaVu Sans"), false, true, QStringLiteral("Especial%1").arg(m));
        // extTXT gets the lines file that main copies into the media folder. extCSV gets the
        // values 1 and 2. Every macro from timer_hhmmss onward gets "00:01:30", and the >= test
        // takes in timer_down_mmss at the top of the range.
        if (m == TItemGC::extTXT)
            special->SetText(sMedia + QStringLiteral("/linhas.txt"));
        else if (m == TItemGC::extCSV) {
            special->SetCSVItemX(1);
            special->SetCSVItemY(2);
        } else if (m >= TItemGC::timer_hhmmss)
            special->SetText(QStringLiteral("00:01:30"));
        items << special;
    }
    // Every scroll type from sHorizontal to sVerticalAbs, one item each, named with its number.
    for (int s = TItemGC::sHorizontal; s <= TItemGC::sVerticalAbs; ++s) {
        auto scroll = std::make_shared<TItemGCScroll>(
            QStringLiteral("PRIMEIRA|SEGUNDA"), TItemGC::TScrollType(s), 10, 0, 20, 64, 12,
            0xFFFFFF, 1.0, QStringLiteral("DejaVu Sans"), false, false,
            QStringLiteral("Letreiro%1").arg(s));
        scroll->SetSpeed(2.5);
        items << scroll;
    }
    // The sequence reads "*.png" from the seq folder, where pictures() writes two frames.
    auto seq =
        std::make_shared<TItemGCImgSeq>(0, 0, 8, 6, sMedia + QStringLiteral("/seq"),
                                        QStringLiteral("*.png"), 1.0, QStringLiteral("Sequencia"));
    seq->SetPlayMode(TItemGC::Normal);
    items << seq;
    // Start, end, in-out and details are set on every kind, so these shared properties hold
    // non-default values in each seed.
    for (const ItemPtr& item : items) {
        item->SetCGStart(1);
        item->SetCGEnd(250);
        item->SetCGInOut(25);
        item->SetDetails(QStringLiteral("detalhe"));
    }
    return items;
}

void compositions(const QList<ItemPtr>& items)
{
    const QString out = folder(QStringLiteral("composition"));
    // One file per item, so that each kind's properties are a small seed of their own.
    for (const ItemPtr& item : items) {
        // A fresh store per item puts one item in each file. The file name is the item's name, so
        // a repeated name would overwrite an earlier seed.
        TGDICGRenderer store;
        store.AddToQueue(item);
        if (!store.SalvarComposicao(out + item->Name() + QStringLiteral(".xml")))
            fail(QStringLiteral("cannot save a composition"));
    }
    // The same shared items go into a second store to give one file holding every kind.
    TGDICGRenderer all;
    for (const ItemPtr& item : items)
        all.AddToQueue(item);
    if (!all.SalvarComposicao(out + QStringLiteral("todos.xml")))
        fail(QStringLiteral("cannot save a composition"));
    // The empty composition is written by hand, as bytes, with CRLF line ends.
    writeBytes(
        out + QStringLiteral("vazia.xml"),
        QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<classes/>\r\n"));
}

void chargenDocuments(const QList<ItemPtr>& items)
{
    const QString out = folder(QStringLiteral("chargen"));
    // Wraps the generated item lines in a chargen root with 64 by 36 video properties, the frame
    // size fuzz_chargen draws onto.
    const auto document = [](const QString& sItems) {
        QStringList lines{QStringLiteral("<chargen>"),
                          QStringLiteral("<video-props interlace='auto' extra-buffer='1' "
                                         "width='64' height='36'/>"),
                          QStringLiteral("<cg-items>")};
        lines += TextFile::splitLines(sItems);
        lines << QStringLiteral("</cg-items>") << QStringLiteral("</chargen>");
        return lines;
    };
    TGDICGRenderer all;
    for (const ItemPtr& item : items) {
        TGDICGRenderer store;
        store.AddToQueue(item);
        const QString path = out + item->Name() + QStringLiteral(".xml");
        // Single-item documents pass (true, false) and the combined one (false, true), so each
        // argument is seeded with both values.
        if (!TextFile::writeLines(path, document(store.GenerateXMLChargen(true, false))))
            fail(QStringLiteral("cannot write %1").arg(path));
        // The combined store fills in the same loop, in the same order as the single files.
        all.AddToQueue(item);
    }
    const QString path = out + QStringLiteral("todos.xml");
    if (!TextFile::writeLines(path, document(all.GenerateXMLChargen(false, true))))
        fail(QStringLiteral("cannot write %1").arg(path));
}

void settings(const QString& sHome)
{
    const QString out = folder(QStringLiteral("ini"));
    {
        // The block ends the store's lifetime once its file is copied.
        TSaveDesktop store;
        store.SetStyle(TCustomSaveDesktop::toIniFile);
        store.SetStoreIni(TCustomSaveDesktop::toUserSettingsFolder);
        store.SetRegDiretorio(QStringLiteral("Marovane"));
        int iLeft = 120;
        double dZoom = 1.25;
        bool bGrid = true;
        // An accented path, so the settings file holds non-ASCII text.
        QString sLast = QStringLiteral("/home/usuário/composições/abertura.xml");
        // Each variable is registered by address with a default that differs from its value: 120
        // against 0, 1.25 against 1.0, true against false, a path against empty. ExportaControles
        // then writes the values.
        store.AdicionarVariavel(QStringLiteral("Left"), &iLeft, 0);
        store.AdicionarVariavel(QStringLiteral("Zoom"), &dZoom, 1.0);
        store.AdicionarVariavel(QStringLiteral("Grid"), &bGrid, false);
        store.AdicionarVariavel(QStringLiteral("LastFile"), &sLast, QString());
        store.ExportaControles();
        copyFile(store.iniFileName(), out + QStringLiteral("savedesktop.sav"));
    }
    // Written in the temporary home, not the corpora folder, and copied afterwards.
    const QString path = sHome + QStringLiteral("/direct.ini");
    IniFile ini(path);
    ini.writeString(QStringLiteral("Geral"), QStringLiteral("Nome"), QStringLiteral("Canal 5"));
    ini.writeInteger(QStringLiteral("Geral"), QStringLiteral("Cor"), 0x00FF8040);
    ini.writeString(QStringLiteral("Geral"), QStringLiteral("Hex"), QStringLiteral("$FF00"));
    ini.writeFloat(QStringLiteral("Video"), QStringLiteral("Taxa"), 29.97);
    ini.writeBool(QStringLiteral("Video"), QStringLiteral("Entrelacado"), true);
    // A section with no keys.
    ini.addSection(QStringLiteral("Vazia"));
    copyFile(path, out + QStringLiteral("direct.ini"));
    bool ok = false;
    // The file is read back as text and re-encoded. The UTF-8 copy with a mark gets an extra
    // accented section; the UTF-16 little-endian copy with a mark keeps the text as is.
    const QString text = TextFile::read(path, &ok);
    if (!ok)
        fail(QStringLiteral("cannot read %1").arg(path));
    writeBytes(out + QStringLiteral("utf8.ini"),
               TextFile::encode(text + QStringLiteral("[Acentos]\r\nTítulo=ção\r\n"),
                                TextFile::Encoding::Utf8Bom));
    writeBytes(out + QStringLiteral("utf16.ini"),
               TextFile::encode(text, TextFile::Encoding::Utf16LeBom));
}

void pictures(const QString& sMedia)
{
    const QString sizes = folder(QStringLiteral("imagesize"));
    const QString frames = folder(QStringLiteral("picture"));
    // An 8 by 6 picture, transparent apart from a partly transparent filled rectangle.
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(1, 1, 5, 3, QColor(255, 128, 0, 200));
    painter.end();
    const QList<QPair<const char*, const char*>> formats = {
        {"png", "PNG"}, {"jpg", "JPEG"}, {"bmp", "BMP"}};
    // Each format goes into both the size-probe and the picture corpus.
    for (const auto& [ext, format] : formats) {
        const QString name = QStringLiteral("picture.%1").arg(QLatin1String(ext));
        if (!image.save(sizes + name, format) || !image.save(frames + name, format))
            fail(QStringLiteral("cannot write a %1 picture").arg(QLatin1String(format)));
    }
    // A progressive JPEG is refused by the size probe: a seed of that path.
    {
        // RGB32 drops the alpha channel, and quality 20 is a low JPEG quality.
        QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        if (!rgb.save(sizes + QStringLiteral("gray.jpg"), "JPEG", 20))
            fail(QStringLiteral("cannot write a JPEG picture"));
    }
    // The media of the composition seeds.
    if (!image.save(sMedia + QStringLiteral("/logo.png")))
        fail(QStringLiteral("cannot write the logo"));
    // The result is unchecked; a missing folder shows up as the next save failing.
    QDir().mkpath(sMedia + QStringLiteral("/seq"));
    // Writes frame1.png and frame2.png, both matched by the sequence's "*.png" filter.
    for (int i = 1; i <= 2; ++i)
        if (!image.save(sMedia + QStringLiteral("/seq/frame%1.png").arg(i)))
            fail(QStringLiteral("cannot write a sequence picture"));
}

void feeds()
{
    const QString out = folder(QStringLiteral("feed"));
    // Feeds are written as raw bytes, so each encoding stays exactly as written.
    writeBytes(out + QStringLiteral("rss2.RSS"),
               QByteArrayLiteral(
                   "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\">\n<channel>\n"
                   "<title>Notícias</title>\n<description>Últimas</description>\n"
                   "<item><title>Primeira</title><description><![CDATA[<p>Texto "
                   "<b>um</b></p>]]></description></item>\n"
                   "<item><title>Segunda</title><description>dois</description></item>\n"
                   "</channel>\n</rss>\n"));
    writeBytes(
        out + QStringLiteral("atom.RSS"),
        QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                          "<feed xmlns=\"http://www.w3.org/2005/Atom\">\r\n<title>Canal</title>\r\n"
                          "<entry><title type=\"html\">Manchete &amp; mais</title>"
                          "<summary>resumo</summary></entry>\r\n"
                          "<entry><title>Outra</title></entry>\r\n</feed>\r\n"));
    // Latin-1 bytes with no XML declaration or encoding attribute.
    writeBytes(
        out + QStringLiteral("latin1.RSS"),
        QByteArrayLiteral("<rss><channel><title>Esta\xe7\xe3o</title><item><title>A\xe7"
                          "\xe3o</title><description>x</description></item></channel></rss>"));
    // The shapes feeds take in the wild: RSS 1.0 and prefixed elements, Atom text constructs of
    // every type, other encodings, nested titles, HTML entities, and files that are no XML.
    const QList<QPair<const char*, QByteArray>> shapes = {
        {"rss1.RSS",
         "<?xml version=\"1.0\"?><rdf:RDF "
         "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
         "xmlns=\"http://purl.org/rss/1.0/\"><channel rdf:about=\"http://e/\"><title>RDF</title>"
         "<description>d</description></channel><item rdf:about=\"http://e/1\"><title>Um</title>"
         "<description>&lt;p&gt;x&lt;/p&gt;</description></item></rdf:RDF>"},
        {"prefixed.RSS",
         "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
         "xmlns:rss=\"http://purl.org/rss/1.0/\"><rss:channel><rss:title>P</rss:title>"
         "</rss:channel><rss:item><rss:title>Um</rss:title></rss:item></rdf:RDF>\n"
         "<atom:feed xmlns:atom=\"http://www.w3.org/2005/Atom\"><atom:entry><atom:title>A"
         "</atom:title></atom:entry></atom:feed>"},
        {"atom-types.RSS",
         "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title type=\"text\" "
         "xml:lang=\"fr\">F</title>"
         "<entry><title type=\"xhtml\"><div xmlns=\"http://www.w3.org/1999/xhtml\">X <b>y</b><br/>z"
         "</div></title><summary type=\"html\">&lt;p&gt;a&amp;amp;b&lt;/p&gt;</summary>"
         "<content type=\"image/png\">iVBORw0=</content></entry></feed>"},
        {"atom03.RSS",
         "<feed version=\"0.3\" xmlns=\"http://purl.org/atom/ns#\"><entry>"
         "<title type=\"text/html\" mode=\"escaped\">&lt;blink&gt;safe&lt;/blink&gt;</title>"
         "<title type=\"application/xhtml+xml\" xml:lang=\"fr\">Example "
         "test</title></entry></feed>"},
        {"euc-kr.RSS", "<?xml version=\"1.0\" encoding=\"EUC-KR\"?><rss><channel><title>"
                       "\xC7\xD1\xB1\xB9</title><item><title>\xBC\xB3\xB8\xED</title></item>"
                       "</channel></rss>"},
        {"utf16.RSS",
         QStringEncoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom)
             .encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><rss><channel>"
                                    "<item><title>\u00C9 \u2192</title></item></channel></rss>"))},
        {"nested.RSS",
         "<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><source><title>Outro</title></source>"
         "<title>Meu</title></entry></feed>"},
        {"entities.RSS",
         "<!DOCTYPE rss PUBLIC \"-//Netscape Communications//DTD RSS 0.91//EN\" "
         "\"http://my.netscape.com/publish/formats/rss-0.91.dtd\"><rss version=\"0.91\"><channel>"
         "<title>Caf&eacute;&nbsp;&#8212;&#x1F600;</title><item><title>&unknown;</title></item>"
         "</channel></rss>"},
        {"cut.RSS", "<rss><channel><title>A &amp; B</title><item><title><![CDATA[x < y]]></title>"
                    "</item><item><title>Cortad"},
        {"page.RSS", "<!DOCTYPE html><html><head><title>P&aacute;gina</title><meta charset=utf-8>"
                     "</head><body>404</body></html>"},
    };
    // The pairs give a plain name and the bytes; each becomes one file.
    for (const auto& [name, bytes] : shapes)
        writeBytes(out + QLatin1String(name), bytes);
}

void tables()
{
    const QString out = folder(QStringLiteral("tables"));
    // Covers a quoted comma, doubled quotes inside quotes, an empty last field, and a row of only
    // commas.
    if (!TextFile::writeLines(out + QStringLiteral("placar.csv"),
                              {QStringLiteral("Time,Gols,\"Nome, completo\""),
                               QStringLiteral("Azul,3,\"Azul \"\"FC\"\"\""),
                               QStringLiteral("Vermelho,1,"), QStringLiteral(",,,")}))
        fail(QStringLiteral("cannot write a CSV file"));
    // An empty middle line.
    if (!TextFile::writeLines(out + QStringLiteral("linhas.txt"),
                              {QStringLiteral("Primeira linha"), QString(),
                               QStringLiteral("Terceira com acentuação")}))
        fail(QStringLiteral("cannot write a TXT file"));
    // Mixes the three line ends "\n", "\r\n" and a lone "\r".
    writeBytes(
        out + QStringLiteral("utf8.txt"),
        TextFile::encode(QStringLiteral("São Paulo\nRio\r\nBH\r"), TextFile::Encoding::Utf8Bom));
    // UTF-8 as Linux writes it, without a mark.
    writeBytes(out + QStringLiteral("utf8-sem-marca.txt"),
               TextFile::encode(QStringLiteral("Ação,Preço\r\nSão Paulo,€ 5\r\n"),
                                TextFile::Encoding::Utf8));
}

// Deflated with the window bits given: 15 + 16 a gzip stream, 15 a zlib stream ("deflate").
QByteArray compressed(const QByteArray& body, int iWindowBits)
{
    // Zero-initialised, so zalloc, zfree and opaque are null and zlib uses its default allocator.
    z_stream stream{};
    // Window bits 15 give a zlib stream, 31 a gzip stream and -15 raw deflate without a header; 8
    // is zlib's default memory level.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, iWindowBits, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        fail(QStringLiteral("deflateInit2 failed"));
    // deflateBound is an upper limit for a single Z_FINISH call, so one deflate call must end the
    // stream.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(body.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.constData()));
    stream.avail_in = uInt(body.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        fail(QStringLiteral("deflate failed"));
    // Shrinks the buffer from the bound to the bytes actually produced.
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// Responses as the feed download's decoder takes them: a byte for the piece size, the header
// lines (a redirect or an interim reply before the final response in some), then the body.
void httpBodies()
{
    // In fuzz_httpbody the first byte plus one is the piece size: "\x07" gives 8-byte pieces,
    // "\x10" 17, "\x01" 2 and "\xff" 256.
    const QString out = folder(QStringLiteral("httpbody"));
    const QByteArray feed = "<rss><channel><title>Canal</title><item><title>Primeira</title>"
                            "<description>Texto</description></item></channel></rss>\n";
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\n";
    const QByteArray gzip = compressed(feed, 15 + 16);
    writeBytes(out + QStringLiteral("plain"), "\x07" + head + "\r\n" + feed);
    writeBytes(out + QStringLiteral("gzip"),
               "\x10" + head + "Content-Encoding: gzip\r\n\r\n" + gzip);
    writeBytes(out + QStringLiteral("deflate"),
               "\x03" + head + "Content-Encoding: deflate\r\n\r\n" + compressed(feed, 15));
    // Two gzip members, as "cat a.gz b.gz" makes them, and a deflate body without its zlib header.
    writeBytes(out + QStringLiteral("gzip-two-members"),
               "\x09" + head + "Content-Encoding: gzip\r\n\r\n" + gzip + compressed(feed, 15 + 16));
    writeBytes(out + QStringLiteral("deflate-raw"),
               "\x05" + head + "Content-Encoding: deflate\r\n\r\n" + compressed(feed, -15));
    // Only the first half of the gzip stream, so decoding must fail partway.
    writeBytes(out + QStringLiteral("gzip-cut"),
               "\x20" + head + "Content-Encoding: gzip\r\n\r\n" + gzip.left(gzip.size() / 2));
    // A 301 and a 100 header come before the final 200 header, whose encoding is spelt x-gzip.
    writeBytes(out + QStringLiteral("redirect-then-gzip"),
               "\x01HTTP/1.1 301 Moved\r\nContent-Encoding: identity\r\nLocation: /x\r\n"
               "HTTP/1.1 100 Continue\r\n" +
                   head + "Content-Encoding: x-gzip\r\n\r\n" + gzip);
    // Zeros that inflate past the cap.
    writeBytes(out + QStringLiteral("bomb"),
               "\xff" + head + "Content-Encoding: gzip\r\n\r\n" +
                   compressed(QByteArray(1024 * 1024, '\0'), 15 + 16));
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QGuiApplication exists, so the offscreen platform is chosen and the settings
    // store writes below the temporary home, not the user's own folders.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "UTC");
    QTemporaryDir home;
    QTemporaryDir media;
    if (!home.isValid() || !media.isValid())
        fail(QStringLiteral("cannot create a temporary folder"));
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit());
    QGuiApplication app(argc, argv);
    // Checked after construction because QGuiApplication removes the Qt options it knows from argc
    // and argv.
    if (argc != 2)
        fail(QStringLiteral("usage: marovane_fuzz_make_corpora <corpora folder>"));
    QLocale::setDefault(QLocale(QStringLiteral("pt_BR")));
    g_sOut = QString::fromLocal8Bit(argv[1]);

    // pictures writes the logo and frames, and tables writes linhas.txt, before everyKind refers
    // to those files in the media folder. Both temporary folders are removed when main returns.
    pictures(media.path());
    tables();
    copyFile(g_sOut + QStringLiteral("/tables/linhas.txt"),
             media.path() + QStringLiteral("/linhas.txt"));
    const QList<ItemPtr> items = everyKind(media.path());
    compositions(items);
    chargenDocuments(items);
    settings(home.path());
    feeds();
    httpBodies();
    return 0;
}
