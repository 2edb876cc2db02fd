// Pictures of every page of the preferences dialog in the light and dark themes at 100 % and 200 %, written beside
// the test binary for a look by eye, with checks that the ink shows against the ground and that no label, button
// or group title is wider than its widget.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <memory>

#include "dialogs/preferences/preferences_dialog.h"
#include "dialogs/tone_icons.h"
#include "tests/common/modal_script.h"
#include "tests/window/dialog_pictures.h"
#include "tests/window/test_window.h"
#include "window/interface/icons.h"
#include "window/interface/theme.h"

namespace {

TEST(PreferencesPictures, EveryPageIsLegibleInBothThemesAndNothingIsClipped)
{
    QTemporaryDir folder;
    auto window = tesk::testing::testWindow(folder);
    qApp->setStyleSheet(QString());
    tesk::dialogs::setToneIconStyle([](const QString& path, int tone) { return tesk::theme::flatIcon(QIcon(path), tone); });
    const QString settings = folder.filePath(QStringLiteral("TeskRivare.ini"));
    const auto make = [&](int page) {
        auto dialog = std::make_unique<PreferencesDialog>(
            window->preferences, settings, QList<QString>{QStringLiteral("Recording Destination 1")},
            window->assetsDirectory, nullptr);
        dialog->addShortcuts(window->actions);
        auto& tree = tesk::testing::widgetNamed<QTreeWidget>(*dialog, QStringLiteral("PreferencesCategories"));
        tree.setCurrentItem(tree.topLevelItem(page));
        return dialog;
    };
    auto probe = make(0);
    auto& tree = tesk::testing::widgetNamed<QTreeWidget>(*probe, QStringLiteral("PreferencesCategories"));
    std::vector<std::string> names;
    for (int page = 0; page < tree.topLevelItemCount(); ++page) {
        std::string name = tree.topLevelItem(page)->text(0).toLower().toStdString();
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        names.push_back(name);
    }
    probe.reset();
    ASSERT_GE(names.size(), 13u);
    std::vector<tesk::testing::DialogPicture> pictures;
    for (std::size_t page = 0; page < names.size(); ++page)
        pictures.push_back({names[page].c_str(), [&make, page] { return std::unique_ptr<QDialog>(make(int(page))); }});
    tesk::testing::checkDialogPictures(pictures, QStringLiteral("preferences_"), true, [](QDialog& dialog) {
        auto& tree = tesk::testing::widgetNamed<QTreeWidget>(dialog, QStringLiteral("PreferencesCategories"));
        EXPECT_FALSE(tree.currentItem() == nullptr);
    });
    window.reset();
}

}
