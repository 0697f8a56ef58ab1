// A tool window run as its menu command runs it must be modal, with its owner
// and the open lyric editor disabled while it runs and enabled again after.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include "authoring/lyric_editor_window.h"
#include "shell/app_context.h"

namespace htonal::test {

// run(owner, window) runs the window modally; it is closed as soon as it shows.
template <typename Window, typename Run>
void ExpectModalOverOwnerAndEditor(AppContext& app, Run run) {
  QWidget owner;
  owner.show();
  auto* editor = OpenLyricEditorWindow(app, &owner, {});
  ASSERT_NE(editor, nullptr);
  Window w(app);
  bool ownerEnabled = true, editorEnabled = true, modal = false;
  QTimer::singleShot(0, [&] {
    ownerEnabled = owner.isEnabled();
    editorEnabled = editor->isEnabled();
    modal = QApplication::activeModalWidget() == &w;
    w.reject();
  });
  run(owner, w);
  EXPECT_FALSE(ownerEnabled);
  EXPECT_FALSE(editorEnabled);
  EXPECT_TRUE(modal);
  EXPECT_TRUE(owner.isEnabled());
  EXPECT_TRUE(editor->isEnabled());
  editor->close();
}

}  // namespace htonal::test
