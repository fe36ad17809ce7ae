// Draws TELVA's artwork: one palette (navy, steel blue, cyan, silver) and one motif, the
// replicated disc. Run through make-artwork.sh, which writes into resources/artwork.
#include <QConicalGradient>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>
#include <functional>

namespace {

// The palette that the pictures share. Tints are derived from it with Alpha(), lighter() and
// darker(), so changing one value here shifts discs, tiles, backdrops and text together. A few
// pictures mix in local colours of their own, such as the yellow of the archive icons.
const QColor kNavy(0x0b, 0x25, 0x45);
const QColor kDeep(0x13, 0x31, 0x5c);
const QColor kSteel(0x1f, 0x6a, 0xa5);
const QColor kCyan(0x3f, 0xc1, 0xe0);
const QColor kSilver(0xc9, 0xd6, 0xe3);
const QColor kWhite(Qt::white);

// The output folder, set by main() before the first picture is drawn and read by Save().
QString gOut;

// Sizes are in pixels rather than points, so the text keeps its place in the fixed layouts
// whatever the screen's resolution. Spacing is extra pixels between letters, and zero leaves the
// font's own. Qt substitutes another family if this one is not installed, and the text widths then
// change.
QFont Font(int pixelSize, bool bold, double spacing = 0)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    if (spacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

// The colour is taken by value, so the palette constants stay as they are. The alpha runs from 0
// (clear) to 255 (opaque) and replaces the colour's own.
QColor Alpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

// A disc seen from above: silver data side with a cyan sheen, tracks, the clear hub and the hole.
void DrawDisc(QPainter& p, QPointF centre, double radius, const QColor& hole)
{
    // Pens and brushes change several times below. Saving and restoring the painter lets callers
    // draw a disc in the middle of a picture and keep their own settings.
    p.save();
    p.setPen(Qt::NoPen);
    // The sheen runs round the centre, starting at 35 degrees. The stops at 0 and 1 are both
    // silver, so no seam shows where the sweep closes.
    QConicalGradient sheen(centre, 35);
    sheen.setColorAt(0.00, kSilver);
    sheen.setColorAt(0.12, kWhite);
    sheen.setColorAt(0.22, kCyan.lighter(130));
    sheen.setColorAt(0.38, kSilver);
    sheen.setColorAt(0.55, kSilver.darker(115));
    sheen.setColorAt(0.62, kWhite);
    sheen.setColorAt(0.72, kCyan.lighter(120));
    sheen.setColorAt(0.86, kSilver);
    sheen.setColorAt(1.00, kSilver);
    p.setBrush(sheen);
    p.drawEllipse(centre, radius, radius);

    p.setBrush(Qt::NoBrush);
    // The track spacing scales with the disc but never falls below 1.5 pixels, or small discs
    // would fill up with lines. A radius of 92 steps by 6.44 and gets 8 rings, while a radius of
    // 12 would step by 0.84, is held at 1.5 and gets 5.
    for (double r = radius * 0.45; r < radius * 0.97; r += qMax(1.5, radius * 0.07)) {
        p.setPen(QPen(Alpha(kNavy, 28), qMax(0.6, radius / 90)));
        p.drawEllipse(centre, r, r);
    }
    p.setPen(QPen(Alpha(kNavy, 120), qMax(0.8, radius / 60)));
    p.drawEllipse(centre, radius, radius);

    // The hub is painted over the sheen and stays inside the innermost track (0.34 against 0.45 of
    // the radius). The hole is painted too, not cut out, so the caller passes the colour that
    // should show through it. For a radius of 30, the hub is 10.2, its inner ring 7.2 and the hole
    // 3.3.
    p.setPen(Qt::NoPen);
    p.setBrush(Alpha(kSilver.lighter(108), 235));
    p.drawEllipse(centre, radius * 0.34, radius * 0.34);
    p.setPen(QPen(Alpha(kNavy, 90), qMax(0.6, radius / 90)));
    p.drawEllipse(centre, radius * 0.24, radius * 0.24);
    p.setPen(Qt::NoPen);
    p.setBrush(hole);
    p.drawEllipse(centre, radius * 0.11, radius * 0.11);
    p.restore();
}

// Qt picks the file format from the name's ending, as no format is passed. JPEG is written at
// quality 92, and -1 leaves other formats at their default. A failed write is reported on stderr
// and the run goes on to the next picture.
void Save(const QImage& image, const QString& name)
{
    const QString path = QDir(gOut).filePath(name);
    const bool jpeg = name.endsWith(QStringLiteral(".jpg"));
    if (!image.save(path, nullptr, jpeg ? 92 : -1))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// A new QImage holds uninitialised memory, so it must be filled before anything is blended onto
// it. Pictures saved as JPEG ask for the white canvas, since that format has no transparency.
QImage Canvas(int w, int h, bool transparent = true)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(transparent ? Qt::transparent : kWhite);
    return image;
}

// The glow is placed from the area's width and height alone, not its position, so the area has to
// start at the origin, as image.rect() does for both callers. For the 504 by 304 splash, the
// glow's centre is (378, 106.4) and its radius 302.4, fading to fully clear at the rim.
void DarkBackdrop(QPainter& p, const QRect& area)
{
    QLinearGradient fill(area.topLeft(), area.bottomRight());
    fill.setColorAt(0, kNavy);
    fill.setColorAt(1, kDeep);
    p.fillRect(area, fill);
    QRadialGradient glow(area.width() * 0.75, area.height() * 0.35, area.width() * 0.6);
    glow.setColorAt(0, Alpha(kSteel, 150));
    glow.setColorAt(1, Alpha(kSteel, 0));
    p.fillRect(area, glow);
}

void Banner()
{
    QImage image = Canvas(629, 84, false);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 629, 0);
    fill.setColorAt(0, kNavy);
    fill.setColorAt(0.6, kDeep);
    fill.setColorAt(1, kSteel);
    p.fillRect(image.rect(), fill);
    // A new painter has no brush, so the circles below are outlines. They go down before the text
    // because the largest, of radius 258, reaches left to x = 342, into the caption's box.
    p.setPen(QPen(Alpha(kCyan, 60), 1));
    for (int r = 30; r < 260; r += 12)
        p.drawEllipse(QPointF(600, 42), r, r);
    DrawDisc(p, QPointF(46, 41), 30, kNavy);
    p.setPen(kWhite);
    p.setFont(Font(34, true, 4));
    p.drawText(QRect(92, 8, 240, 44), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("TELVA"));
    p.setPen(kSilver);
    p.setFont(Font(12, false, 0.5));
    p.drawText(QRect(95, 52, 300, 20), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Master disc content audit"));
    p.fillRect(QRect(0, 82, 629, 2), kCyan);
    // The painter is ended by hand because it would otherwise stay active on the image until the
    // function returns, which is after the save. The other pictures do the same.
    p.end();
    Save(image, QStringLiteral("banner.png"));
}

void Logo()
{
    QImage image = Canvas(176, 264);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    // The half-pixel inset centres the one-pixel outline on whole pixels, which keeps its straight
    // sides crisp under antialiasing. The same path serves for the fill now and the outline at the
    // end.
    panel.addRoundedRect(QRectF(0.5, 0.5, 175, 263), 10, 10);
    QLinearGradient fill(0, 0, 0, 264);
    fill.setColorAt(0, kNavy);
    fill.setColorAt(1, kSteel);
    p.fillPath(panel, fill);
    // Copies of the master, stacked behind it: replication.
    for (int i = 2; i >= 1; --i)
        DrawDisc(p, QPointF(88 + i * 6, 104 - i * 6), 62, kNavy);
    // The front disc comes last so that it covers the copies, which were drawn farthest first at
    // (100, 92) and then (94, 98).
    DrawDisc(p, QPointF(88, 104), 62, kDeep);
    p.setPen(kWhite);
    p.setFont(Font(30, true, 4));
    p.drawText(QRect(0, 180, 176, 40), Qt::AlignCenter, QStringLiteral("TELVA"));
    p.setPen(kSilver);
    p.setFont(Font(11, false, 1));
    p.drawText(QRect(0, 218, 176, 18), Qt::AlignCenter, QStringLiteral("check before you press"));
    p.fillRect(QRect(48, 242, 80, 2), kCyan);
    p.setPen(QPen(Alpha(kCyan, 160), 1));
    p.drawPath(panel);
    p.end();
    Save(image, QStringLiteral("logo.png"));
}

// Writes a heading on a transparent strip of fixed width. The text has the top 15 rows, one row
// stays empty and the underline takes the last two.
void Title(const QString& text, int width, const QString& name)
{
    QImage image = Canvas(width, 18);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(kWhite);
    p.setFont(Font(11, true, 2));
    const QRect box(0, 0, width, 15);
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
    // Measured through the painter after its font is set, so bold and letter spacing count. The
    // underline follows the text's length but stops at the image's edge.
    const int textWidth = p.fontMetrics().horizontalAdvance(text);
    p.fillRect(QRect(0, 16, qMin(width, textWidth), 2), kCyan);
    p.end();
    Save(image, name);
}

using Glyph = std::function<void(QPainter&, const QColor&)>;

// Draws the same glyph on two tiles and saves them under one base name: "reports" gives
// reports-normal.png and reports-hover.png. The painter is new for each face, so nothing a glyph
// sets carries over to the next. It arrives with the border's pen still set, so a glyph must
// choose its own pen and brush.
void Button(const QString& name, const Glyph& glyph)
{
    for (const bool hover : {false, true}) {
        QImage image = Canvas(41, 41);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath tile;
        tile.addRoundedRect(QRectF(1.5, 1.5, 38, 38), 7, 7);
        QLinearGradient fill(0, 0, 0, 41);
        fill.setColorAt(0, hover ? kCyan : kSteel);
        fill.setColorAt(1, hover ? kSteel : kNavy);
        p.fillPath(tile, fill);
        p.setPen(QPen(hover ? kWhite : Alpha(kCyan, 150), hover ? 1.5 : 1));
        p.drawPath(tile);
        glyph(p, hover ? kWhite : kSilver);
        p.end();
        Save(image, name + (hover ? QStringLiteral("-hover.png") : QStringLiteral("-normal.png")));
    }
}

void Buttons()
{
    Button(QStringLiteral("scandisc"), [](QPainter& p, const QColor& ink) {
        DrawDisc(p, QPointF(18, 21), 12, kNavy);
        p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(26, 27), 6, 6);
        // The handle starts just outside the lens: a radius of 6 round (26, 27) crosses the
        // diagonal at about (30.2, 31.2).
        p.drawLine(QPointF(30.5, 31.5), QPointF(35, 36));
    });
    Button(QStringLiteral("reports"), [](QPainter& p, const QColor& ink) {
        QPainterPath page;
        page.moveTo(12, 8);
        page.lineTo(25, 8);
        page.lineTo(30, 13);
        page.lineTo(30, 33);
        page.lineTo(12, 33);
        page.closeSubpath();
        p.setPen(QPen(ink, 1.6));
        p.setBrush(Alpha(ink, 40));
        p.drawPath(page);
        // The page's outline cuts the corner from (25, 8) to (30, 13). These two lines meet at
        // (25, 13) and turn the cut into a folded corner.
        p.drawLine(QPointF(25, 8), QPointF(25, 13));
        p.drawLine(QPointF(25, 13), QPointF(30, 13));
        for (int y = 17; y <= 29; y += 4)
            p.drawLine(QPointF(15, y), QPointF(27, y));
    });
    Button(QStringLiteral("applications"), [](QPainter& p, const QColor& ink) {
        p.setPen(QPen(ink, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(9, 10, 23, 21), 2, 2);
        p.fillRect(QRectF(9, 10, 23, 4), ink);
        // Without a pen the squares keep their exact size of 4, leaving gaps of 2 at a pitch of 6.
        // The last column ends at x = 28.5, inside the frame's right edge at 32.
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 3; ++col)
                p.drawRect(QRectF(12.5 + col * 6, 17 + row * 6, 4, 4));
    });
    Button(QStringLiteral("licenses"), [](QPainter& p, const QColor& ink) {
        p.setPen(QPen(ink, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(15, 20), 6, 6);
        p.drawLine(QPointF(21, 20), QPointF(33, 20));
        p.drawLine(QPointF(29, 20), QPointF(29, 25));
        p.drawLine(QPointF(33, 20), QPointF(33, 26));
    });
    Button(QStringLiteral("clients"), [](QPainter& p, const QColor& ink) {
        p.setPen(Qt::NoPen);
        p.setBrush(Alpha(ink, 150));
        p.drawEllipse(QPointF(26, 15), 4.5, 4.5);
        // Qt counts these angles in sixteenths of a degree, anticlockwise from three o'clock, so 0
        // to 180 * 16 is the upper half of the ellipse: a pair of shoulders. The fainter figure is
        // drawn first so that the solid one stands in front.
        p.drawChord(QRectF(18, 21, 16, 16), 0, 180 * 16);
        p.setBrush(ink);
        p.drawEllipse(QPointF(17, 16), 5.5, 5.5);
        p.drawChord(QRectF(7, 23, 20, 18), 0, 180 * 16);
    });
}

void Splash()
{
    QImage image = Canvas(504, 304, false);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    DarkBackdrop(p, image.rect());
    p.setPen(QPen(Alpha(kCyan, 40), 1));
    p.setBrush(Qt::NoBrush);
    for (int r = 140; r < 420; r += 16)
        p.drawEllipse(QPointF(400, 130), r, r);
    // Counting down draws the farthest copy first: (410, 110), then (401, 119), then the front
    // disc at (392, 128), each covering part of the one behind.
    for (int i = 2; i >= 1; --i)
        DrawDisc(p, QPointF(392 + i * 9, 128 - i * 9), 92, kNavy);
    DrawDisc(p, QPointF(392, 128), 92, kNavy);
    p.setPen(kWhite);
    p.setFont(Font(64, true, 6));
    p.drawText(QRect(28, 70, 300, 80), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("TELVA"));
    p.fillRect(QRect(32, 150, 200, 3), kCyan);
    p.setPen(kSilver);
    p.setFont(Font(14, false, 0.5));
    p.drawText(QRect(32, 160, 300, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Master disc content audit"));
    p.setFont(Font(11, false));
    p.setPen(Alpha(kSilver, 200));
    p.drawText(QRect(32, 184, 300, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Applications \u00B7 Licences \u00B7 Media review \u00B7 Reports"));
    // A quiet strip for the status line and the progress bar.
    p.fillRect(QRect(0, 264, 504, 40), Alpha(kNavy, 220));
    // A one-pixel edge along the top of the strip. The strip starts at 264 and is 40 high, which
    // ends exactly at the image's height of 304, so these numbers have to change together.
    p.fillRect(QRect(0, 264, 504, 1), Alpha(kCyan, 120));
    p.end();
    Save(image, QStringLiteral("splash.png"));
}

void About()
{
    QImage image = Canvas(500, 299, false);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    DarkBackdrop(p, image.rect());
    p.setPen(QPen(Alpha(kCyan, 40), 1));
    p.setBrush(Qt::NoBrush);
    for (int r = 100; r < 400; r += 16)
        p.drawEllipse(QPointF(110, 120), r, r);
    for (int i = 2; i >= 1; --i)
        DrawDisc(p, QPointF(110 + i * 8, 118 - i * 8), 78, kNavy);
    DrawDisc(p, QPointF(110, 118), 78, kNavy);
    p.setPen(kWhite);
    p.setFont(Font(40, true, 5));
    p.drawText(QRect(210, 110, 280, 56), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("TELVA"));
    p.fillRect(QRect(214, 166, 150, 3), kCyan);
    p.setPen(kSilver);
    p.setFont(Font(12, false, 0.5));
    p.drawText(QRect(214, 172, 280, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Master disc content audit"));
    // The lower band runs from 226 for 73 rows to the image's bottom at 299, with a one-pixel cyan
    // line on its top edge.
    p.fillRect(QRect(0, 226, 500, 73), Alpha(kNavy, 200));
    p.fillRect(QRect(0, 226, 500, 1), Alpha(kCyan, 120));
    p.end();
    Save(image, QStringLiteral("about.png"));
}

void HtmlIcon()
{
    // The tile's corners are rounded and the picture is a JPEG, so the white canvas is what shows
    // outside them.
    QImage image = Canvas(64, 64, false);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
    QLinearGradient fill(0, 0, 0, 64);
    fill.setColorAt(0, kSteel);
    fill.setColorAt(1, kNavy);
    p.fillPath(tile, fill);
    DrawDisc(p, QPointF(32, 32), 24, kNavy);
    p.end();
    Save(image, QStringLiteral("htmlicon.jpg"));
}

// The rings stop at a radius of 128, half the tile's side. Rings round neighbouring corners
// therefore touch at the middle of an edge and never cross, and four tiles laid together complete
// each circle from its quarters.
void Backdrop()
{
    QImage image = Canvas(256, 256, false);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(image.rect(), QColor(0xf4, 0xf7, 0xfa));
    p.setPen(QPen(QColor(0xe3, 0xea, 0xf1), 1));
    p.setBrush(Qt::NoBrush);
    // Track rings centred on the tile's corners, so that tiles join seamlessly.
    for (const QPointF corner : {QPointF(0, 0), QPointF(256, 0), QPointF(0, 256), QPointF(256, 256)})
        for (int r = 16; r <= 128; r += 16)
            p.drawEllipse(corner, r, r);
    p.end();
    Save(image, QStringLiteral("backdrop.jpg"));
}

void AppIcon()
{
    QImage image = Canvas(256, 256);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(8, 8, 240, 240), 44, 44);
    QLinearGradient fill(0, 0, 0, 256);
    fill.setColorAt(0, kSteel);
    fill.setColorAt(1, kNavy);
    p.fillPath(tile, fill);
    DrawDisc(p, QPointF(146, 110), 80, kNavy);
    DrawDisc(p, QPointF(128, 128), 88, kNavy);
    // The pen is centred on the tile's edge at 8, so it covers 6 to 10 and stays clear of the
    // canvas border.
    p.setPen(QPen(kCyan, 4));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tile);
    p.end();
    Save(image, QStringLiteral("telva.png"));
}

// The thin banner across the top of the wizard screens (9495 x 495 twips).
void WizardBanner()
{
    // At 15 twips to the pixel, 9495 twips make 633 pixels and 495 make 33.
    QImage image = Canvas(633, 33, false);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 633, 0);
    fill.setColorAt(0, kNavy);
    fill.setColorAt(0.6, kDeep);
    fill.setColorAt(1, kSteel);
    p.fillRect(image.rect(), fill);
    p.setPen(QPen(Alpha(kCyan, 60), 1));
    for (int r = 14; r < 200; r += 10)
        p.drawEllipse(QPointF(610, 16), r, r);
    DrawDisc(p, QPointF(18, 16), 12, kNavy);
    p.setPen(kWhite);
    p.setFont(Font(17, true, 3));
    p.drawText(QRect(38, 2, 140, 28), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("TELVA"));
    p.fillRect(QRect(0, 31, 633, 2), kCyan);
    p.end();
    Save(image, QStringLiteral("banner-wizard.png"));
}

// Grid pictures, 17 pixels (255 twips) square: a file that came out of an archive, and a
// hidden file.
void ArchiveIcon()
{
    QImage image = Canvas(17, 17);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(2.5, 3.5, 12, 11);
    p.setPen(QPen(kNavy, 1));
    p.setBrush(QColor(0xe8, 0xc5, 0x6a));
    p.drawRect(box);
    p.fillRect(QRectF(3, 4, 11, 3), QColor(0xc9, 0x9a, 0x3a));
    // The zipper down the middle.
    p.setPen(Qt::NoPen);
    p.setBrush(kNavy);
    // The teeth alternate sides: y = 4, 8 and 12 go to the left at 7.5, and y = 6 and 10 to the
    // right at 8.5.
    for (int y = 4; y < 14; y += 2)
        p.drawRect(QRectF(y % 4 == 0 ? 7.5 : 8.5, y, 1.5, 1.2));
    // The slider is drawn after the teeth because it lies over the lowest two.
    p.setBrush(kSteel);
    p.drawRect(QRectF(7, 10, 3, 3));
    p.end();
    Save(image, QStringLiteral("icon-archive.png"));
}

void HiddenIcon()
{
    QImage image = Canvas(17, 17);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A page drawn faint, with a dashed edge.
    QPainterPath page;
    page.moveTo(4.5, 1.5);
    page.lineTo(10.5, 1.5);
    page.lineTo(13.5, 4.5);
    page.lineTo(13.5, 15.5);
    page.lineTo(4.5, 15.5);
    page.closeSubpath();
    p.setBrush(Alpha(kSilver, 150));
    QPen edge(kSteel, 1, Qt::DashLine);
    p.setPen(edge);
    p.drawPath(page);
    p.setPen(QPen(Alpha(kNavy, 200), 1.4));
    p.setBrush(Qt::NoBrush);
    // An eye with a stroke through it. The stroke is drawn last and passes exactly through the
    // pupil's centre at (9, 9.5).
    p.drawEllipse(QPointF(9, 9.5), 3.2, 2);
    p.setBrush(kNavy);
    p.drawEllipse(QPointF(9, 9.5), 0.9, 0.9);
    p.drawLine(QPointF(5, 13.5), QPointF(13, 5.5));
    p.end();
    Save(image, QStringLiteral("icon-hidden.png"));
}

// A program found by its content whatever its name: a program window under a magnifying glass.
void ContentIcon()
{
    QImage image = Canvas(17, 17);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF window(1.5, 2.5, 11, 9);
    p.setPen(QPen(kNavy, 1));
    p.setBrush(kWhite);
    p.drawRect(window);
    p.fillRect(QRectF(2, 3, 10, 2.5), kSteel);
    p.setPen(QPen(Alpha(kNavy, 150), 1));
    p.drawLine(QPointF(3.5, 7.5), QPointF(8, 7.5));
    p.drawLine(QPointF(3.5, 9.5), QPointF(6.5, 9.5));
    // The glass over the window's corner, its rim cyan, its handle navy.
    p.setPen(QPen(kNavy, 2.2, Qt::SolidLine, Qt::RoundCap));
    // The handle begins slightly inside the rim, so it goes down before the glass, whose rim then
    // covers the join. The glass is translucent and lets the window's corner show through.
    p.drawLine(QPointF(13, 13), QPointF(15.5, 15.5));
    p.setPen(QPen(kCyan.darker(120), 1.6));
    p.setBrush(Alpha(kCyan, 70));
    p.drawEllipse(QPointF(11, 11), 3.2, 3.2);
    p.end();
    Save(image, QStringLiteral("icon-content.png"));
}

// The review grids' status and tick pictures, 16 pixels square.
void GridPictures()
{
    {
        // A file that came out of an archive: a zipped folder with its zip teeth.
        QImage image = Canvas(16, 16);
        // Each picture sits in its own block, so image and painter can reuse the same names and
        // are gone before the next begins.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kNavy, 1));
        p.setBrush(QColor(0xf2, 0xc7, 0x4e));
        p.drawRoundedRect(QRectF(1.5, 3.5, 13, 10), 1.5, 1.5);
        p.fillRect(QRectF(7, 3.5, 2.5, 10), kSilver);
        p.setPen(QPen(kNavy, 1));
        for (int y = 5; y < 13; y += 2)
            p.drawLine(QPointF(7, y), QPointF(9.5, y));
        p.end();
        Save(image, QStringLiteral("zip.png"));
    }
    {
        // A hidden file: a sheet with a dashed outline.
        QImage image = Canvas(16, 16);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Alpha(kSilver, 120));
        p.setPen(QPen(kSteel, 1, Qt::DashLine));
        QPainterPath sheet;
        sheet.moveTo(3.5, 1.5);
        sheet.lineTo(10, 1.5);
        sheet.lineTo(12.5, 4);
        sheet.lineTo(12.5, 14.5);
        sheet.lineTo(3.5, 14.5);
        sheet.closeSubpath();
        p.drawPath(sheet);
        p.end();
        Save(image, QStringLiteral("hidden.png"));
    }
    {
        QImage image = Canvas(16, 16);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The round caps add 1.2 pixels beyond the end points. The tick starts at x = 2.5 and ends
        // at 13.5, so it still fits within the 16 pixels.
        p.setPen(QPen(QColor(0x1e, 0x9e, 0x4a), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(2.5, 8.5);
        tick.lineTo(6.5, 12.5);
        tick.lineTo(13.5, 3.5);
        p.drawPath(tick);
        p.end();
        Save(image, QStringLiteral("tick.png"));
    }
}

// The image screen's three buttons, 24 pixels square: a normal and a hover face each.
void ImageButtons()
{
    // Works as Button() does, on a smaller tile without a border line. The glyph again has to set
    // its own pen and brush.
    const auto face = [](const QString& name, const std::function<void(QPainter&, const QColor&)>& glyph) {
        for (const bool hover : {false, true}) {
            QImage image = Canvas(24, 24);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath tile;
            tile.addRoundedRect(QRectF(0.5, 0.5, 23, 23), 4, 4);
            QLinearGradient fill(0, 0, 0, 24);
            fill.setColorAt(0, hover ? kCyan : kSteel);
            fill.setColorAt(1, hover ? kSteel : kNavy);
            p.fillPath(tile, fill);
            glyph(p, hover ? kWhite : kSilver);
            p.end();
            Save(image, name + (hover ? QStringLiteral("-hover.png") : QStringLiteral("-normal.png")));
        }
    };
    // The lens already contains the horizontal bar, so by itself it is the minus sign of zooming
    // out. Zooming in calls it and adds the vertical bar with the pen the lens left set, which
    // gives both strokes of the plus the same ink and width.
    const auto lens = [](QPainter& p, const QColor& ink) {
        p.setPen(QPen(ink, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(10, 10), 5.5, 5.5);
        p.drawLine(QPointF(14, 14), QPointF(19, 19));
        p.drawLine(QPointF(7.5, 10), QPointF(12.5, 10));
    };
    face(QStringLiteral("zoomout"), lens);
    face(QStringLiteral("zoomin"), [lens](QPainter& p, const QColor& ink) {
        lens(p, ink);
        p.drawLine(QPointF(10, 7.5), QPointF(10, 12.5));
    });
    face(QStringLiteral("fullscreen"), [](QPainter& p, const QColor& ink) {
        p.setPen(QPen(ink, 2));
        p.setBrush(Qt::NoBrush);
        for (const QPointF& c : {QPointF(5, 5), QPointF(19, 5), QPointF(5, 19), QPointF(19, 19)}) {
            // Both arms point towards the middle at 12: the mark at (5, 5) runs to (9, 5) and (5,
            // 9), the one at (19, 19) to (15, 19) and (19, 15).
            const double dx = c.x() < 12 ? 4 : -4;
            const double dy = c.y() < 12 ? 4 : -4;
            p.drawLine(c, QPointF(c.x() + dx, c.y()));
            p.drawLine(c, QPointF(c.x(), c.y() + dy));
        }
        p.drawRect(QRectF(9, 9, 6, 6));
    });
}

// The reference-data screens' image buttons, 28 pixels square, a normal and a hover face each;
// their captions are written beside them by the screens.
void RecordButtons()
{
    const auto face = [](const QString& name, const std::function<void(QPainter&, const QColor&)>& glyph) {
        for (const bool hover : {false, true}) {
            QImage image = Canvas(28, 28);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath tile;
            tile.addRoundedRect(QRectF(0.5, 0.5, 27, 27), 5, 5);
            QLinearGradient fill(0, 0, 0, 28);
            fill.setColorAt(0, hover ? kCyan : kSteel);
            fill.setColorAt(1, hover ? kSteel : kDeep);
            p.fillPath(tile, fill);
            p.setPen(QPen(hover ? kWhite : Alpha(kCyan, 150), 1));
            p.drawPath(tile);
            glyph(p, hover ? kWhite : kSilver);
            p.end();
            Save(image, name + (hover ? QStringLiteral("-hover.png") : QStringLiteral("-normal.png")));
        }
    };
    // A record: a sheet with ruled lines, with a mark of what the button does to it.
    const auto sheet = [](QPainter& p, const QColor& ink) {
        p.setPen(QPen(ink, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(6.5, 5.5, 12, 16), 1.5, 1.5);
        for (double y = 10; y < 19; y += 3)
            p.drawLine(QPointF(9, y), QPointF(16, y));
    };
    // Covers the sheet's lower right corner, so it must follow the sheet. It leaves a navy pen
    // behind, which is why the marks on it set a white one first.
    const auto badge = [](QPainter& p, const QColor& fill) {
        p.setPen(QPen(kNavy, 1));
        p.setBrush(fill);
        p.drawEllipse(QPointF(19.5, 19.5), 5.5, 5.5);
    };
    // Capturing by reference is enough here, as face() runs the glyph for both faces before it
    // returns, while the sheet and the badge are still in scope.
    face(QStringLiteral("record-add"), [&](QPainter& p, const QColor& ink) {
        sheet(p, ink);
        badge(p, QColor(0x2e, 0xa8, 0x5a));
        p.setPen(QPen(kWhite, 1.8));
        p.drawLine(QPointF(19.5, 16.5), QPointF(19.5, 22.5));
        p.drawLine(QPointF(16.5, 19.5), QPointF(22.5, 19.5));
    });
    face(QStringLiteral("record-delete"), [&](QPainter& p, const QColor& ink) {
        sheet(p, ink);
        badge(p, QColor(0xc8, 0x3c, 0x3c));
        p.setPen(QPen(kWhite, 1.8));
        p.drawLine(QPointF(17.3, 17.3), QPointF(21.7, 21.7));
        p.drawLine(QPointF(21.7, 17.3), QPointF(17.3, 21.7));
    });
    face(QStringLiteral("record-edit"), [&](QPainter& p, const QColor& ink) {
        sheet(p, ink);
        p.save();
        // The pencil is drawn upright round its own origin and then placed. Moving comes before
        // turning, or the offset would be rotated as well. The point at (0, 8) lands near (13.3,
        // 22.7), so the pencil leans with its tip to the lower left.
        p.translate(19, 17);
        p.rotate(45);
        p.setPen(QPen(kNavy, 1));
        p.setBrush(QColor(0xf2, 0xc7, 0x4e));
        p.drawRect(QRectF(-2, -8, 4, 12));
        p.setBrush(ink);
        QPainterPath tip;
        tip.moveTo(-2, 4);
        tip.lineTo(2, 4);
        tip.lineTo(0, 8);
        tip.closeSubpath();
        p.drawPath(tip);
        p.restore();
    });
    face(QStringLiteral("record-save"), [](QPainter& p, const QColor& ink) {
        // A disc going into its sleeve: the records are written away.
        p.setPen(QPen(ink, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(5.5, 7.5, 17, 15));
        DrawDisc(p, QPointF(14, 12), 7, kNavy);
        p.setPen(QPen(ink, 1.4));
        // The sleeve's mouth is drawn across the disc afterwards, so the disc looks partly pushed
        // in.
        p.drawLine(QPointF(5.5, 13.5), QPointF(22.5, 13.5));
    });
    face(QStringLiteral("owners"), [](QPainter& p, const QColor& ink) {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QPointF(11, 10), 3.5, 3.5);
        p.drawPie(QRectF(4.5, 14.5, 13, 12), 0, 180 * 16);
        p.setBrush(Alpha(ink, 170));
        p.drawEllipse(QPointF(18.5, 11), 3, 3);
        p.drawPie(QRectF(13, 15, 11, 10), 0, 180 * 16);
    });
}

} // namespace

int main(int argc, char* argv[])
{
    // Qt needs the application object before fonts can be used. It also removes the options it
    // knows from argc and argv, so the check below counts what is left: "-platform offscreen out"
    // still leaves the folder as argv[1].
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: DrawArtwork OUTPUT-FOLDER\n");
        return 2;
    }
    gOut = QString::fromLocal8Bit(argv[1]);
    // Saving an image does not create folders, so the output folder has to exist before the first
    // picture. The pictures do not depend on each other and may be drawn in any order.
    QDir().mkpath(gOut);
    Banner();
    Logo();
    Title(QStringLiteral("SCAN ENGINE"), 140, QStringLiteral("title-scanengine.png"));
    Title(QStringLiteral("DATABASE"), 220, QStringLiteral("title-database.png"));
    Buttons();
    Splash();
    About();
    HtmlIcon();
    Backdrop();
    AppIcon();
    WizardBanner();
    ArchiveIcon();
    HiddenIcon();
    ContentIcon();
    GridPictures();
    ImageButtons();
    RecordButtons();
    return 0;
}
