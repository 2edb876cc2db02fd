/*
 * Checks where assets are looked for: first the path rule alone, on literal folders that need not
 * exist, then the running program's own folder through both ways of asking for it.
 */
#include "model/assets_directory.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(AssetsDirectory, BundleExecutableFolderMapsToItsResources)
{
    // The switch to Resources needs the bundle flag and a folder ending in Contents/MacOS, matched
    // with case; a MacOS folder under another parent keeps its assets beside it.
    const struct {
        const char* dir;
        bool bundleAware;
        const char* expected;
    } cases[] = {
        {"/Applications/Example.app/Contents/MacOS", true, "/Applications/Example.app/Contents/Resources/assets/"},
        {"/Applications/Example.app/Contents/MacOS", false, "/Applications/Example.app/Contents/MacOS/assets/"},
        {"/home/user/build", true, "/home/user/build/assets/"},
        {"/opt/x/MacOS", true, "/opt/x/MacOS/assets/"},
        {"/Applications/Example.app/Contents/macos", true, "/Applications/Example.app/Contents/macos/assets/"},
        {"/Applications/Example.app/contents/MacOS", true, "/Applications/Example.app/contents/MacOS/assets/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tesk::assetsDirectoryFor(QString::fromUtf8(c.dir), c.bundleAware).toStdString(), c.expected)
            << c.dir << (c.bundleAware ? " (bundle aware)" : "");
}

TEST(AssetsDirectory, RunningProgramFindsTheAssetsBesideIt)
{
    // The program's folder needs an application object; the test run may already hold one.
    int argc = 1;
    char name[] = "model_tests";
    char* argv[] = {name, nullptr};
    // Declared after argc and argv so that it is destroyed before them, since QCoreApplication
    // keeps using both. It stays empty when an instance exists, as there may be only one.
    std::optional<QCoreApplication> application;
    if (!QCoreApplication::instance())
        application.emplace(argc, argv);
    QString viaOutParameter;
    tesk::assetsDirectory(viaOutParameter);
    const QString expected = QCoreApplication::applicationDirPath() + QStringLiteral("/assets/");
    EXPECT_EQ(viaOutParameter, expected);
    EXPECT_EQ(tesk::applicationAssetsDirectory(), expected);
}

}
