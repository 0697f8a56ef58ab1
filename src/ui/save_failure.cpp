/*
 * Builds the save-failure message in GBK from UTF-8 literals and the path, then converts it to
 * QString for a warning box.
 */
#include "ui/save_failure.h"

#include <QMessageBox>

#include "ui/qt_text.h"

namespace htonal {

std::string SaveFailureText(std::string_view gbkPath) {
  return Gbk("歌词文件没有保存：\n") + std::string(gbkPath) +
         Gbk("\n\n请检查文件夹是否存在、能否写入，以及磁盘是否已满。");
}

void ShowSaveFailure(QWidget* parent, std::string_view gbkPath) {
  // Modal: returns only after the user closes the box.
  QMessageBox::warning(parent, Q(Gbk("Veka音乐")), Q(SaveFailureText(gbkPath)));
}

}  // namespace htonal
