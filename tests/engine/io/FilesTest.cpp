// Files: the data and assets folders and their file addresses, listings in the file system's
// order, creating and deleting folders, and whole-file writes that never leave a part behind.
#include <dirent.h>
#include <gtest/gtest.h>

#include "engine/core/AtomicFile.h"
#include "engine/io/Files.h"
#include "engine/web/Web.h"
#include "support/TestEngine.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
  protected:
    std::string slurp(const fs::path& p) {
        std::string s;
        EXPECT_TRUE(readFile(p, s)) << p;
        return s;
    }
    testing_support::TestEngine t;
    Files& files = t->require<Files>();
    fs::path root = t->dataDir();
};

/// The names in a folder as readdir gives them, skipping "." and "..".
std::vector<std::string> readdirOrder(const fs::path& dir) {
    std::vector<std::string> out;
    struct Closer {
        void operator()(DIR* d) const { ::closedir(d); }
    };
    std::unique_ptr<DIR, Closer> d(::opendir(dir.c_str()));
    while (dirent* e = ::readdir(d.get())) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") out.push_back(n);
    }
    return out;
}

}  // namespace

TEST_F(FilesTest, FoldersAndTheirAddressesAreReadableByRequests) {
    EXPECT_EQ(files.persistentDataPath(), t->dataDir());
    EXPECT_EQ(files.assetsPath(), t->assetsDir());
    const std::string assets = files.assetsAddress();
    ASSERT_TRUE(assets.starts_with("file:///")) << assets;
    EXPECT_FALSE(assets.ends_with("/"));

    // A relative path becomes absolute, so the address still works from another folder.
    const fs::path cwd = fs::current_path();
    fs::current_path(root);
    const std::string relative = Files::fileAddress("notes/today.txt");
    fs::current_path(cwd);
    EXPECT_EQ(relative, "file://" + (root / "notes/today.txt").string());

    ASSERT_TRUE(files.writeText(root / "notes/today.txt", "written"));
    Web& web = t->require<Web>();
    auto fromData = web.get(relative);
    auto fromAssets = web.get(assets + "/settings.json");
    for (int i = 0; i < 3; ++i) t->frame();
    EXPECT_EQ(fromData->error(), "");
    EXPECT_EQ(fromData->text(), "written");
    EXPECT_EQ(fromAssets->error(), "");
    EXPECT_NE(fromAssets->text().find("\"network\""), std::string::npos);
}

TEST_F(FilesTest, ListingsFollowTheFileSystemOrderAndKeepFilesAndFoldersApart) {
    const fs::path dir = root / "Thumbs";
    for (const char* name : {"zeta.png", "alpha.png", "Mid.png", "b", "a.PNG"})
        ASSERT_TRUE(files.writeBytes(dir / name, name));
    ASSERT_TRUE(files.createFolder(dir / "sub"));
    ASSERT_TRUE(files.createFolder(dir / "other"));

    std::vector<std::string> expectFiles, expectFolders;
    for (const auto& n : readdirOrder(dir))
        (fs::is_directory(dir / n) ? expectFolders : expectFiles).push_back(n);
    std::vector<std::string> gotFiles, gotFolders;
    for (const auto& p : files.listFiles(dir)) gotFiles.push_back(p.filename().string());
    for (const auto& p : files.listFolders(dir)) gotFolders.push_back(p.filename().string());
    EXPECT_EQ(gotFiles, expectFiles);
    EXPECT_EQ(gotFolders, expectFolders);
    EXPECT_EQ(files.listFiles(dir).front().parent_path(), dir) << "full paths";

    t->log().clear();
    EXPECT_TRUE(files.listFiles(root / "absent").empty());
    EXPECT_TRUE(t->log().lines().empty()) << "a missing folder is simply empty";
    EXPECT_TRUE(files.listFiles(dir / "b").empty());
    EXPECT_TRUE(t->log().contains("Cannot list the folder")) << "a file is not a folder";
}

TEST_F(FilesTest, FoldersAreCreatedAndDeletedWithEverythingInside) {
    const fs::path deep = root / "MoreApps" / "XmlForThumbs" / "a" / "b";
    EXPECT_TRUE(files.createFolder(deep));
    EXPECT_TRUE(files.folderExists(deep));
    EXPECT_TRUE(files.createFolder(deep)) << "already there";
    ASSERT_TRUE(files.writeBytes(deep / "moreApps.xml", "<LOAD/>"));
    ASSERT_TRUE(files.writeBytes(root / "MoreApps" / "Thumbs" / "icon.png", "png"));

    // A link inside the folder goes with it; what it points at stays.
    const fs::path keep = root / "keep";
    ASSERT_TRUE(files.writeBytes(keep / "precious.txt", "keep me"));
    fs::create_directory_symlink(keep, root / "MoreApps" / "link");

    EXPECT_TRUE(files.deleteFolder(root / "MoreApps"));
    EXPECT_FALSE(fs::exists(root / "MoreApps"));
    EXPECT_EQ(slurp(keep / "precious.txt"), "keep me");
    EXPECT_TRUE(files.deleteFolder(root / "MoreApps")) << "nothing left to delete";

    // Refusals: a file where a folder should be, the root folder.
    ASSERT_TRUE(files.writeBytes(root / "plain", "x"));
    t->log().clear();
    EXPECT_FALSE(files.createFolder(root / "plain"));
    EXPECT_FALSE(files.deleteFolder(root / "plain"));
    EXPECT_TRUE(fs::exists(root / "plain"));
    EXPECT_FALSE(files.deleteFolder("/"));
    EXPECT_EQ(t->log().lines().size(), 3u);
    EXPECT_TRUE(files.deleteFile(root / "plain"));
    EXPECT_FALSE(files.fileExists(root / "plain"));
}

TEST_F(FilesTest, WritesReplaceWholeFilesAndNeverLeaveAPart) {
    const fs::path file = root / "nested" / "folder" / "data.bin";  // folders made as needed
    std::string binary;
    for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
    ASSERT_TRUE(files.writeBytes(file, binary));
    EXPECT_EQ(slurp(file), binary);
    ASSERT_TRUE(files.writeBytes(file, "short"));
    EXPECT_EQ(slurp(file), "short") << "replaced, not overwritten in place";

    const std::string text = "Caf\xC3\xA9 \xE2\x82\xAC\n";
    ASSERT_TRUE(files.writeText(root / "text.txt", text));
    EXPECT_EQ(slurp(root / "text.txt"), text) << "UTF-8 as given, no byte-order mark";
    EXPECT_EQ(files.readBytes(root / "text.txt"), text);

    // Writes that cannot happen say so and leave nothing behind.
    t->log().clear();
    ASSERT_TRUE(files.writeBytes(root / "plain", "x"));
    EXPECT_FALSE(files.writeBytes(root / "plain" / "under-a-file.txt", "y"));
    EXPECT_TRUE(t->log().contains("Cannot write"));
    EXPECT_FALSE(files.writeBytes(root / "nested", "a folder is in the way"));
    EXPECT_TRUE(files.folderExists(root / "nested"));
    for (const auto& e : fs::recursive_directory_iterator(root))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos)
            << "temporary left: " << e.path();
    EXPECT_EQ(files.readBytes(root / "absent.txt"), std::nullopt);
}
