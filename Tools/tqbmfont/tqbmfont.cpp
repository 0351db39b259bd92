// Makes the mapping program's bitmap font at build time: a BMFont text description and its page
// picture, drawn from a TrueType file with Qt (no display needed: the offscreen platform).
//   tqbmfont FONT.ttf OUTDIR [NAME]   writes OUTDIR/NAME.fnt and OUTDIR/NAME_0.png
// The font is 12 pixels, line height 15, base 12, one 256 x 256 page, glyphs 32 to 126, white with
// the coverage in alpha, no kerning.
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: tqbmfont FONT.ttf OUTDIR [NAME]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int id = QFontDatabase::addApplicationFont(QString::fromLocal8Bit(argv[1]));
    if (id < 0)
    {
        std::fprintf(stderr, "tqbmfont: cannot read the font %s\n", argv[1]);
        return 1;
    }
    const QString family = QFontDatabase::applicationFontFamilies(id).value(0);
    const QString dir = QString::fromLocal8Bit(argv[2]);
    const QString name = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("fonttest");

    QFont font(family);
    font.setPixelSize(12);
    font.setHintingPreference(QFont::PreferFullHinting);
    const QFontMetrics metrics(font);
    const int lineHeight = 15, base = 12, page = 256;
    const int cellWidth = metrics.horizontalAdvance(QLatin1Char('M'));

    QImage picture(page, page, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setFont(font);
    painter.setPen(Qt::white);
    QString text;
    QTextStream out(&text);
    out << "info face=\"" << family
        << "\" size=12 bold=0 italic=0 charset=\"\" unicode=0 stretchH=100 smooth=1 "
        << "aa=1 padding=0,0,0,0 spacing=1,1 outline=0\n";
    out << "common lineHeight=" << lineHeight << " base=" << base << " scaleW=" << page << " scaleH=" << page
        << " pages=1 packed=0\n";
    out << "page id=0 file=\"" << name << "_0.png\"\n";
    out << "chars count=" << (126 - 32 + 1) << "\n";
    int x = 0, y = 0;
    for (int c = 32; c <= 126; ++c)
    {
        if (x + cellWidth > page)
        {
            x = 0;
            y += lineHeight + 1;
        }
        painter.drawText(x, y + base, QString(QChar(c)));
        out << "char id=" << c << " x=" << x << " y=" << y << " width=" << cellWidth
            << " height=" << lineHeight << " xoffset=0 yoffset=0 xadvance=" << cellWidth
            << " page=0 chnl=15\n";
        x += cellWidth + 1;
    }
    painter.end();
    if (!picture.save(dir + "/" + name + "_0.png"))
    {
        std::fprintf(stderr, "tqbmfont: cannot write the page picture\n");
        return 1;
    }
    QFile file(dir + "/" + name + ".fnt");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0)
    {
        std::fprintf(stderr, "tqbmfont: cannot write the description\n");
        return 1;
    }
    return 0;
}
