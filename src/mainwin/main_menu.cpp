/*
 * Builds both popup menus from their entry tables and keeps every command item in one map keyed by
 * id. Each menu forwards a triggered item's stored id to its own callback. Prepare runs before the
 * main menu opens: it applies checked and greyed states, renames the offset item, and rebuilds the
 * My Music submenu after its clear-list item.
 */
#include "mainwin/main_menu.h"

#include "ui/qt_text.h"

namespace htonal {

PopupMenus::PopupMenus(QWidget* parent, std::function<void(int)> onMainCommand,
                       std::function<void(int)> onPlaylistCommand)
    : main_(parent), playlist_(parent) {
  Build(main_, MainMenuEntries());
  Build(playlist_, PlaylistMenuEntries());
  clearList_ = Action(menu_id::kClearList);
  // The My Music submenu is found as the parent of the clear-list action, because Build parents
  // each action to the menu it is added to.
  myMusic_ = clearList_ ? qobject_cast<QMenu*>(clearList_->parent()) : nullptr;
  QObject::connect(&main_, &QMenu::triggered, [onMainCommand](QAction* a) { onMainCommand(a->data().toInt()); });
  QObject::connect(&playlist_, &QMenu::triggered,
                   [onPlaylistCommand](QAction* a) { onPlaylistCommand(a->data().toInt()); });
}

void PopupMenus::Build(QMenu& menu, const std::vector<MenuEntry>& entries) {
  // The tables group items with double separators; Qt would fold them into one.
  menu.setSeparatorsCollapsible(false);
  for (const MenuEntry& e : entries) {
    if (e.IsSeparator()) {
      menu.addSeparator();
    } else if (e.IsSubmenu()) {
      QMenu* sub = menu.addMenu(Q(e.text));
      Build(*sub, e.children);
    } else {
      QAction* a = new QAction(Q(e.text), &menu);
      a->setData(e.id);
      a->setEnabled(!e.greyedAtStart);
      menu.addAction(a);
      // Ids from both tables share one map, so a repeated id keeps only the last action built.
      actions_[e.id] = a;
    }
  }
}

QAction* PopupMenus::Action(int id) const {
  auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

void PopupMenus::Prepare(const MenuPreparation& prep) {
  for (const auto& [id, state] : prep.states) {
    QAction* a = Action(id);
    if (!a) continue;
    // Only checked items are made checkable, so unchecked items show no check box.
    a->setCheckable(state.checked);
    a->setChecked(state.checked);
    a->setEnabled(!state.greyed);
  }
  if (QAction* offset = Action(menu_id::kOffsetText)) offset->setText(Q(prep.offsetText));
  // Everything after "清空列表" is rebuilt from the playlist.
  for (QAction* a : myMusic_->actions()) {
    if (a != clearList_) {
      myMusic_->removeAction(a);
      a->deleteLater();
    }
  }
  // With no playlist entries, the submenu keeps only the clear-list item and gets no separator.
  if (prep.myMusic.empty()) return;
  myMusic_->addSeparator();
  for (const MyMusicItem& item : prep.myMusic) {
    QAction* a = myMusic_->addAction(Q(item.text));
    a->setData(item.id);
    a->setCheckable(item.checked);
    a->setChecked(item.checked);
  }
}

}  // namespace htonal
