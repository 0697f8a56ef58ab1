// The one place where the program's GBK texts meet Qt's QString, and the
// choice of the "宋体" face on a machine that may not have it.
#pragma once

#include <QFont>
#include <QString>

#include <string>
#include <string_view>

namespace htonal {

// GBK bytes to QString and back (a character GBK lacks becomes "?").
QString Q(std::string_view gbk);
std::string FromQ(const QString& text);
// A path shown in a control back as the program's GBK path: a character GBK
// lacks keeps its four-byte form, so the file can still be opened.
std::string PathFromQ(const QString& path);
// A UTF-8 source literal as the GBK text the program keeps.
std::string Gbk(std::string_view utf8);

// "宋体" when fontconfig knows it, else the Song face the project installs
// ("AR PL UMing CN"), else the sans CJK face ("WenQuanYi Micro Hei").
QString SongFaceFamily();
// The windows' font: the Song face at a pixel height, weight 400.
QFont SongFont(int pixelHeight);

}  // namespace htonal
