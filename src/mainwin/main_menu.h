// The two popup menus built from their tables, and the preparation's states
// put on them before the main menu opens.
#pragma once

#include <QMenu>

#include <functional>
#include <map>

#include "mainwin/menu_model.h"

namespace htonal {

class PopupMenus {
 public:
  // onCommand runs with the id of the chosen item of either menu.
  PopupMenus(QWidget* parent, std::function<void(int)> onMainCommand, std::function<void(int)> onPlaylistCommand);

  void Prepare(const MenuPreparation& prep);

  QMenu& mainMenu() { return main_; }
  QMenu& playlistMenu() { return playlist_; }
  QMenu& myMusicMenu() { return *myMusic_; }
  QAction* Action(int id) const;  // an item of either menu, nullptr for none

 private:
  void Build(QMenu& menu, const std::vector<MenuEntry>& entries);
  QMenu main_;
  QMenu playlist_;
  QMenu* myMusic_ = nullptr;
  QAction* clearList_ = nullptr;
  std::map<int, QAction*> actions_;
};

}  // namespace htonal
