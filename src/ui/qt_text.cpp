/*
 * Converts between the program's GBK strings and QString through the codepage helpers, using UTF-8
 * in between. Picks the Song font family once per process and builds the windows' font from it.
 */
#include "ui/qt_text.h"

#include <QFontDatabase>
#include <QStringList>

#include "platform/codepage.h"

namespace htonal {

QString Q(std::string_view gbk) {
  std::string utf8 = GbkToUtf8(gbk);
  // The explicit length keeps embedded zero bytes and avoids needing a terminator.
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string FromQ(const QString& text) { return Utf8ToGbk(text.toStdString()); }

std::string PathFromQ(const QString& path) { return Utf8PathToGbk(path.toStdString()); }

std::string Gbk(std::string_view utf8) { return Utf8ToGbk(utf8); }

QString SongFaceFamily() {
  // fontconfig answers every unknown family with a substitute, so ask the
  // database which families really exist.
  static const QString chosen = [] {
    const QStringList families = QFontDatabase::families();
    for (const QString& face : {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("AR PL UMing CN"),
                                QStringLiteral("WenQuanYi Micro Hei")}) {
      if (families.contains(face, Qt::CaseInsensitive)) return face;
    }
    // Returned when none of the listed families is installed.
    return QStringLiteral("AR PL UMing CN");
  }();
  return chosen;
}

QFont SongFont(int pixelHeight) {
  QFont font;
  // The listed fallbacks supply glyphs the first family lacks.
  font.setFamilies({SongFaceFamily(), QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Micro Hei")});
  font.setPixelSize(pixelHeight);
  font.setWeight(QFont::Normal);
  return font;
}

}  // namespace htonal
