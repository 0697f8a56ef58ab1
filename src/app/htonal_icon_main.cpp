// htonal-icon FOLDER SIZE...: writes the program's icon into FOLDER as an
// icon theme tree (hicolor/NxN/apps/htonal.png for each size), drawn by the
// same code as the window icon. The build runs it, so it needs no display.
#include <QDir>
#include <QImage>
#include <QString>

#include <iostream>

#include "ui/skin_icons.h"

namespace {

constexpr int kLargestSize = 1024;

bool WriteIcon(const QString& root, int size) {
  const QString folder = QStringLiteral("%1/hicolor/%2x%2/apps").arg(root).arg(size);
  if (!QDir().mkpath(folder)) return false;
  return htonal::AppIconImage(size).save(folder + "/htonal.png", "PNG");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: htonal-icon FOLDER SIZE...\n";
    return 2;
  }
  const QString root = QString::fromLocal8Bit(argv[1]);
  for (int i = 2; i < argc; ++i) {
    bool number = false;
    const int size = QString::fromLocal8Bit(argv[i]).toInt(&number);
    if (!number || size < 1 || size > kLargestSize) {
      std::cerr << "htonal-icon: not an icon size: " << argv[i] << "\n";
      return 2;
    }
    if (!WriteIcon(root, size)) {
      std::cerr << "htonal-icon: cannot write the " << size << " px icon under " << argv[1] << "\n";
      return 1;
    }
  }
  return 0;
}
