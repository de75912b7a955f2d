// Web requests against servers on 127.0.0.1 started by each test: bodies, forms, file addresses,
// images, downloads, routines, TLS verification; and every way a server can fail, each ending the request
// with a clear error within the time-outs and leaving no partial file behind.
#include <SDL_image.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <mutex>

#include "LocalServers.h"
#include "engine/core/AtomicFile.h"
#include "support/ImageFixtures.h"
#include "support/TestEngine.h"

// POSIX leaves it to the program to declare this variable. The TLS test passes it to posix_spawn
// so that the child process gets the same environment as the test.
extern char** environ;

using namespace engine;
using web_test::Connection;
using web_test::HttpServer;
using web_test::RawServer;
using web_test::runUntilDone;

namespace {

namespace fs = std::filesystem;

// Fixture for every case here: an engine of its own, that engine's Web module and an empty scratch
// folder. GoogleTest builds a new object for each test, so settings, log lines and files from one
// test are not seen by the next.
class WebRequests : public ::testing::Test {
  protected:
    void SetUp() override {
        // The time limits stay the game's own: a request that should succeed must not fail because a
        // loaded machine was slow to answer (a one-second limit cut off TLS handshakes). The cases
        // about time set short limits of their own.
        Config& c = t->config();
        // 1 << 20 is 1048576 bytes. Bodies meant to succeed must stay below it, as the 300000-byte
        // download does. The fault cases go just over it and expect this number in the error text.
        c.set("web_max_body_bytes", 1 << 20);
        // Five hops is the boundary two tests lean on: /hop/5 needs exactly five redirects and
        // arrives, /hop/6 needs one more and fails. Changing this value means changing both
        // addresses and the expected error text.
        c.set("web_max_redirects", 5);
    }

    /// Every file and folder below `dir`, as relative paths.
    static std::vector<std::string> contents(const fs::path& dir) {
        // Folders are listed as well as files, so a leftover temporary file or an unexpected
        // folder makes the comparison in a test fail.
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            out.push_back(fs::relative(e.path(), dir).string());
        // Directory iteration has no defined order. Sorting lets the tests compare with a fixed
        // list, in which a folder comes before the files inside it.
        std::sort(out.begin(), out.end());
        return out;
    }

    // A file that cannot be read is recorded as a failure with its path, but the test goes on,
    // because a function that returns a value cannot use the ASSERT macros.
    static std::string slurp(const fs::path& p) {
        std::string s;
        EXPECT_TRUE(readFile(p, s)) << p;
        return s;
    }

    // The order of these members matters: web is a reference obtained from t, so t has to be
    // constructed first. Members are built from top to bottom and destroyed from bottom to top.
    testing_support::TestEngine t;
    Web& web = t->require<Web>();
    testing_support::TempDir out;
};

// One byte of each value from 0 to 255. The zero at the very start would cut the body to nothing
// if it were treated as a C string on the way, and the bytes from 128 up are not valid UTF-8 in
// this order.
std::string allBytes() {
    std::string s;
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    return s;
}

/// A 3x2 picture with a known colour in each pixel, encoded by SDL2_image.
std::string encodedImage(bool png, const fs::path& scratch) {
    // Three pixels of four bytes make a row of 12 bytes with no padding, which is why the loop
    // below can treat the two rows as one array of six pixels.
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32));
    auto* px = static_cast<Uint32*>(s->pixels);
    // Red tells the pixels apart: 0, 40, 80, 120, 160, 200. Index 5 is column 2 of row 1 (1 * 3 +
    // 2), so TexturesAreDecoded expects red 200 at (2, 1).
    for (int i = 0; i < 6; ++i) px[i] = SDL_MapRGBA(s->format, static_cast<Uint8>(40 * i), 200, 10, 255);
    // The file stays in the scratch folder after its bytes are returned. TexturesAreDecoded reads
    // pic.png from there again through a file address, so it must not be deleted here.
    const fs::path file = scratch / (png ? "pic.png" : "pic.jpg");
    const int rc = png ? IMG_SavePNG(s.get(), file.c_str()) : IMG_SaveJPG(s.get(), file.c_str(), 95);
    EXPECT_EQ(rc, 0) << IMG_GetError();
    std::string bytes;
    readFile(file, bytes);
    return bytes;
}

}  // namespace

// Runs one request for a text, a binary and an empty answer. Each must end with no error, the
// server's status and the exact bytes, and no request may still count as active afterwards.
TEST_F(WebRequests, GetGivesBodyStatusAndAddress) {
    const std::string binary = allBytes();
    HttpServer server([&](httplib::Server& s) {
        s.Get("/text", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello, world", "text/plain");
        });
        s.Get("/binary", [&](const httplib::Request&, httplib::Response& res) {
            res.set_content(binary, "application/octet-stream");
        });
        // Status 204 means success without content, so an empty body must not be taken for a
        // failure.
        s.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    });
    struct Case {
        std::string path;
        std::string body;
        long status;
    };
    for (const Case& c :
         {Case{"/text", "hello, world", 200}, Case{"/binary", binary, 200}, Case{"/empty", "", 204}}) {
        auto r = web.get(server.url(c.path));
        ASSERT_TRUE(runUntilDone(*t, *r)) << c.path;
        EXPECT_EQ(r->error(), "") << c.path;
        EXPECT_EQ(r->responseCode(), c.status) << c.path;
        EXPECT_EQ(r->bytes(), c.body) << c.path;
        EXPECT_EQ(r->text(), c.body) << c.path;
        EXPECT_EQ(r->url(), server.url(c.path));
        // Progress must reach 1 even for the 204 answer, where there are no body bytes to measure
        // it by.
        EXPECT_FLOAT_EQ(r->progress(), 1.0f);
    }
    EXPECT_EQ(web.activeCount(), 0u);
}

TEST_F(WebRequests, NamesWithBlanksAndOtherBytesAreRequestedEncodedOnce) {
    std::vector<std::string> seen;
    std::mutex m;
    HttpServer server([&](httplib::Server& s) {
        // The pattern matches every path, so a wrongly encoded address is still recorded and shows
        // up in the comparison instead of ending as a 404.
        s.Get(R"(/(.*))", [&](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m);
            // The target is the request line's address as it came over the wire, whereas the path
            // is already decoded by httplib. Only the target can show how the client encoded a
            // name.
            seen.push_back(req.target);
            res.set_content("got " + req.path, "text/plain");
        });
    });
    struct Case {
        std::string path;    // as the caller joins it
        std::string target;  // as the server receives it
    };
    // A blank becomes %20 and the two UTF-8 bytes of the accented letter become %C3%A9, while an
    // address that already holds %20 stays as it is. Encoding its percent sign again would give
    // %2520 and ask for a different file.
    for (const Case& c :
         {Case{"/Levels/My Pack.json", "/Levels/My%20Pack.json"},
          Case{"/demo assets.bundle", "/demo%20assets.bundle"},
          Case{"/already%20encoded", "/already%20encoded"}, Case{"/caf\xc3\xa9", "/caf%C3%A9"}}) {
        auto r = web.get(server.url(c.path));
        ASSERT_TRUE(runUntilDone(*t, *r)) << c.path;
        EXPECT_EQ(r->error(), "") << c.path;
        EXPECT_EQ(r->url(), server.url(c.path)) << "the request keeps the caller's address";
        // Taken only once the request is over and released at the end of each round. Holding it
        // while the request runs would block the handler, which needs the same mutex before it can
        // answer.
        std::lock_guard lock(m);
        ASSERT_FALSE(seen.empty()) << c.path;
        EXPECT_EQ(seen.back(), c.target);
    }
}

TEST_F(WebRequests, ProgressRisesBelowOneUntilDone) {
    // Ten chunks of 10000 bytes, each held back 30 ms, spread the body over at least 300 ms. That
    // leaves the loop below, which polls about every 2 ms, many chances to see values in between.
    constexpr std::size_t kChunk = 10000, kChunks = 10;
    HttpServer server([&](httplib::Server& s) {
        s.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(kChunk * kChunks, "application/octet-stream",
                                     [&](size_t offset, size_t, httplib::DataSink& sink) {
                                         std::this_thread::sleep_for(std::chrono::milliseconds(30));
                                         // Each part is filled with its own letter: offset 30000
                                         // gives 30000 / 10000 = 3, so 'd'. The provider always
                                         // sends a whole chunk, which fits because the total is an
                                         // exact multiple of the chunk size.
                                         const std::string part(kChunk,
                                                                static_cast<char>('a' + offset / kChunk));
                                         sink.write(part.data(), part.size());
                                         return true;
                                     });
        });
    });
    auto r = web.get(server.url("/slow"));
    std::vector<float> seen;
    // The deadline keeps a request that never finishes from hanging the test run; the assertion
    // after the loop then reports it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!r->isDone() && std::chrono::steady_clock::now() < end) {
        // Sampled before the frame and only while the request is not done, so the final value of 1
        // never gets into the list and the check for values below 1 can be strict.
        seen.push_back(r->progress());
        t->frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(r->isDone());
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(r->bytes().size(), kChunk * kChunks);
    // Being sorted means that progress never went backwards from one sample to the next; equal
    // neighbours are allowed, since many polls fall between two chunks.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](float p) { return p >= 0 && p < 1; }));
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](float p) { return p > 0.05f && p < 0.95f; }))
        << "no progress seen while the body arrived";
    EXPECT_FLOAT_EQ(r->progress(), 1.0f);
}

TEST_F(WebRequests, PostSendsUrlEncodedFieldsInOrder) {
    // The handler fills these before it answers, and the test reads them only after the request is
    // done. Reading them earlier would race with the server.
    std::string body, contentType, method;
    std::multimap<std::string, std::string> params;
    HttpServer server([&](httplib::Server& s) {
        s.Post("/form", [&](const httplib::Request& req, httplib::Response& res) {
            body = req.body;
            contentType = req.get_header_value("Content-Type");
            method = req.method;
            params = {req.params.begin(), req.params.end()};
            res.set_content("thanks", "text/plain");
        });
    });
    WebForm form;
    // The text holds the characters that have a meaning in a form body: '&' would start a new
    // field, '=' would end a name and '+' would be read back as a blank if sent as they are.
    form.addField("message", "two words & more\nline = \xC3\xA9+");
    form.addField("mail", "support@example.com");
    form.addField("empty", "");
    auto r = web.post(server.url("/form"), form);
    ASSERT_TRUE(runUntilDone(*t, *r));
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(r->text(), "thanks");
    EXPECT_EQ(method, "POST");
    EXPECT_EQ(contentType, "application/x-www-form-urlencoded");
    // Pins the exact encoding: blanks as %20 and not '+', the line feed as %0A with no carriage
    // return added, fields in the order they were added, and an empty field kept with its '='.
    EXPECT_EQ(body,
              "message=two%20words%20%26%20more%0Aline%20%3D%20%C3%A9%2B&mail=support%40example.com&empty=");
    // The server's own decoding must give back the original text, which checks the encoding from
    // the receiving side too.
    EXPECT_EQ(params.find("message")->second, "two words & more\nline = \xC3\xA9+");
    EXPECT_EQ(params.find("mail")->second, "support@example.com");
}

TEST_F(WebRequests, PostSendsARawBodyWithItsContentTypeAndHeaders) {
    std::string body, contentType, apiKey, expect;
    HttpServer server([&](httplib::Server& s) {
        s.Post("/batch", [&](const httplib::Request& req, httplib::Response& res) {
            body = req.body;
            contentType = req.get_header_value("Content-Type");
            apiKey = req.get_header_value("X-Api-Key");
            expect = req.get_header_value("Expect");
            res.status = 202;
            res.set_content("{}", "application/json");
        });
    });
    // A body larger than curl's small-body limit, with bytes a form would have encoded.
    std::string json = "{\"events\":[";
    // Builds entries such as "0 & =","1 & =" up to 2999, about 32 KB in all. The blanks, '&' and
    // '=' must arrive unchanged, as a raw body is not form data.
    for (int i = 0; i < 3000; ++i) json += (i ? ",\"" : "\"") + std::to_string(i) + " & =\"";
    json += "]}";
    auto r = web.post(server.url("/batch"), json, "application/json", {"X-Api-Key: ABC"});
    ASSERT_TRUE(runUntilDone(*t, *r));
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(r->responseCode(), 202);
    EXPECT_EQ(body, json);
    EXPECT_EQ(contentType, "application/json");
    EXPECT_EQ(apiKey, "ABC");
    // For larger bodies curl may send "Expect: 100-continue" and wait for the server's go-ahead
    // before the body, which delays the post. An empty value here means that the header was not
    // sent.
    EXPECT_EQ(expect, "") << "no 100-continue round trip";

    // Header texts that would smuggle more header lines in are refused before anything is sent.
    struct Bad {
        const char* contentType;
        std::vector<std::string> headers;
        const char* error;
    } bad[] = {{"application/json\r\nX-Evil: 1", {}, "Invalid content type"},
               {"", {}, "Invalid content type"},
               {"application/json", {"X-Api-Key: A\nX-Evil: 1"}, "Invalid header"},
               {"application/json", {"no colon"}, "Invalid header"},
               {"application/json", {": empty name"}, "Invalid header"}};
    // Emptied because it still holds the JSON from the good request; otherwise the check at the
    // end could not tell whether one of the bad requests got through.
    body.clear();
    for (const auto& b : bad) {
        auto refused = web.post(server.url("/batch"), "{}", b.contentType, b.headers);
        // Checked without running a frame: a refused request is already done when post() returns,
        // and its error is set.
        EXPECT_TRUE(refused->isDone()) << b.contentType;
        EXPECT_EQ(refused->error(), b.error) << b.contentType;
    }
    // Gives a request that was started by mistake a few frames to reach the server before the body
    // is checked.
    t->runFrames(5);
    EXPECT_EQ(body, "") << "nothing reached the server";
}

TEST_F(WebRequests, RedirectsAreFollowedUpToTheLimit) {
    HttpServer server([&](httplib::Server& s) {
        s.Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            // The number in the address is the count of redirects still to come: /hop/5 goes
            // through 4, 3, 2 and 1 to 0, which answers. That is five redirects, exactly the limit
            // set in SetUp.
            const int n = std::stoi(req.matches[1]);
            if (n == 0)
                res.set_content("arrived", "text/plain");
            else
                res.set_redirect("/hop/" + std::to_string(n - 1));
        });
    });
    auto r = web.get(server.url("/hop/5"));
    ASSERT_TRUE(runUntilDone(*t, *r));
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(r->text(), "arrived");
    EXPECT_EQ(r->url(), server.url("/hop/5"));  // the address asked for, not the last hop
}

TEST_F(WebRequests, FileAddressesReadFromDisk) {
    const fs::path file = out.path() / "data" / "cached file.xml";
    ASSERT_TRUE(writeFileAtomically(file, "<LOAD/>"));
    fs::create_directories(out.path() / "folder");
    // Lowered after the Web module was obtained, so this also relies on the limits being read from
    // the settings later on. The 2048-byte file below is then twice the limit.
    t->config().set("web_max_body_bytes", 1024);
    ASSERT_TRUE(writeFileAtomically(out.path() / "big.bin", std::string(2048, 'x')));
    struct Case {
        std::string url;
        std::string body;
        std::string error;  // a part of the expected error text; empty for success
    };
    const std::string abs = file.string();
    for (const Case& c : {Case{"file://" + abs, "<LOAD/>", ""},
                          Case{"file:///" + abs, "<LOAD/>", ""},  // folder path appended to "file:///"
                          Case{"FILE://" + abs, "<LOAD/>", ""},
                          Case{"file://" + (out.path() / "missing.xml").string(), "", "File not found"},
                          Case{"file://" + (out.path() / "folder").string(), "", "Not a file"},
                          Case{"file://" + (out.path() / "big.bin").string(), "", "larger than the limit"}}) {
        auto r = web.get(c.url);
        EXPECT_FALSE(r->isDone()) << "a file request finishes on the next frame, like any request";
        ASSERT_TRUE(runUntilDone(*t, *r)) << c.url;
        if (c.error.empty()) {
            EXPECT_EQ(r->error(), "") << c.url;
            EXPECT_EQ(r->text(), c.body) << c.url;
        } else {
            EXPECT_NE(r->error().find(c.error), std::string::npos) << c.url << ": " << r->error();
            EXPECT_TRUE(r->bytes().empty());
        }
    }
}

TEST_F(WebRequests, TexturesAreDecoded) {
    const std::string png = encodedImage(true, out.path());
    const std::string jpg = encodedImage(false, out.path());
    HttpServer server([&](httplib::Server& s) {
        s.Get("/pic.png",
              [&](const httplib::Request&, httplib::Response& res) { res.set_content(png, "image/png"); });
        s.Get("/pic.jpg",
              [&](const httplib::Request&, httplib::Response& res) { res.set_content(jpg, "image/jpeg"); });
        s.Get("/notes.txt", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("not a picture", "image/png");
        });
    });
    // The file address points at the picture encodedImage() left in the scratch folder, so
    // decoding is checked for disk and network alike.
    const std::vector<std::string> urls = {server.url("/pic.png"), server.url("/pic.jpg"),
                                           "file://" + (out.path() / "pic.png").string()};
    for (const std::string& url : urls) {
        auto r = web.getTexture(url);
        ASSERT_TRUE(runUntilDone(*t, *r)) << url;
        ASSERT_EQ(r->error(), "") << url;
        ASSERT_NE(r->texture(), nullptr) << url;
        EXPECT_EQ(r->texture()->width(), 3);
        EXPECT_EQ(r->texture()->height(), 2);
        // Compares addresses, not contents: the request must hand out the texture's own surface
        // and not a second copy of the pixels.
        EXPECT_EQ(r->surface(), &r->texture()->surface());
        // The encoded bytes stay available after decoding, with the length of the file that was
        // fetched.
        EXPECT_EQ(r->bytes().size(), url.ends_with(".jpg") ? jpg.size() : png.size());
    }
    // The PNG keeps every pixel exactly.
    auto r = web.getTexture(server.url("/pic.png"));
    ASSERT_TRUE(runUntilDone(*t, *r));
    ASSERT_NE(r->texture(), nullptr);
    const SDL_Color pixel = r->texture()->getPixel(2, 1).toSdl();  // the sixth pixel
    EXPECT_EQ(pixel.r, 200);
    EXPECT_EQ(pixel.g, 200);
    EXPECT_EQ(pixel.b, 10);
    EXPECT_EQ(pixel.a, 255);

    // The server labels this text as image/png. The error must come from the decoder, and no
    // texture may be handed out although the transfer itself succeeded.
    auto bad = web.getTexture(server.url("/notes.txt"));
    ASSERT_TRUE(runUntilDone(*t, *bad));
    EXPECT_NE(bad->error().find("Cannot decode the image"), std::string::npos) << bad->error();
    EXPECT_EQ(bad->texture(), nullptr);
}

// A picture from the network larger than the limit is refused from its header, with a log line;
// the limit is a setting.
TEST_F(WebRequests, PicturesOverTheSizeLimitAreRefusedBeforeDecoding) {
    // The file is smaller than the 1 MiB body limit, so it arrives whole and the picture limit is
    // what refuses it. Decoded at four bytes a pixel it would take 3.6 GB.
    const std::string bomb = testing_support::blackPng(30000, 30000);  // 875 KB, 900 megapixels
    // These two sit on either side of a 16x16 limit: one is a single pixel too wide, the other
    // exactly at the limit and therefore accepted.
    const std::string wide = testing_support::blackPng(17, 16), square = testing_support::blackPng(16, 16);
    HttpServer server([&](httplib::Server& s) {
        s.Get("/bomb.png",
              [&](const httplib::Request&, httplib::Response& res) { res.set_content(bomb, "image/png"); });
        s.Get("/wide.png",
              [&](const httplib::Request&, httplib::Response& res) { res.set_content(wide, "image/png"); });
        s.Get("/square.png",
              [&](const httplib::Request&, httplib::Response& res) { res.set_content(square, "image/png"); });
    });
    // Returns the finished request, so that callers can look at its error or texture without
    // repeating the waiting loop.
    auto fetch = [&](const std::string& path) {
        auto r = web.getTexture(server.url(path));
        EXPECT_TRUE(runUntilDone(*t, *r)) << path;
        return r;
    };
    auto r = fetch("/bomb.png");
    EXPECT_EQ(r->texture(), nullptr);
    EXPECT_EQ(
        r->error(),
        "Image refused: the picture is 30000x30000 pixels, larger than the limit of 4096x4096 (settings "
        "web_max_image_width, web_max_image_height)");
    EXPECT_TRUE(t->log().contains("failed: Image refused: the picture is 30000x30000 pixels"));

    // Changed while the engine runs; the next request must already use the new values.
    t->config().set("web_max_image_width", 16);
    t->config().set("web_max_image_height", 16);
    EXPECT_NE(fetch("/wide.png")->error().find("17x16 pixels, larger than the limit of 16x16"),
              std::string::npos);
    auto ok = fetch("/square.png");
    ASSERT_EQ(ok->error(), "");
    ASSERT_NE(ok->texture(), nullptr);
    EXPECT_EQ(ok->texture()->width(), 16);

    // Zero is outside the range, so the width goes back to its default of 4096 and a log line
    // names the setting. It does not mean "no limit".
    t->config().set("web_max_image_width", 0);
    EXPECT_EQ(web.limits().maxImage.maxWidth, 4096u);
    EXPECT_TRUE(t->log().contains("web_max_image_width must be a whole number of pixels"));
}

TEST_F(WebRequests, DownloadSavesTheWholeBodyAtomically) {
    const std::string big(300000, 'z');
    HttpServer server([&](httplib::Server& s) {
        s.Get("/bundle", [&](const httplib::Request&, httplib::Response& res) {
            res.set_content(big, "application/octet-stream");
        });
    });
    const fs::path target = out.path() / "DownloadedAssetBundles" / "level.bundle";  // folder not there yet
    // The first round has to create the folder, and the second has to replace an existing file.
    for (int round = 0; round < 2; ++round) {  // the second round replaces the first file
        auto r = web.download(server.url("/bundle"), target);
        ASSERT_TRUE(runUntilDone(*t, *r));
        EXPECT_EQ(r->error(), "");
        EXPECT_EQ(slurp(target), big);
        EXPECT_EQ(r->saveTo(), target);
    }
    // Lists everything below the scratch folder, so a temporary file left by either round would
    // show up here.
    EXPECT_EQ(contents(out.path()),
              (std::vector<std::string>{"DownloadedAssetBundles", "DownloadedAssetBundles/level.bundle"}));
}

TEST_F(WebRequests, RoutinesAwaitRequests) {
    HttpServer server([&](httplib::Server& s) {
        s.Get("/version", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("1.2\n", "text/plain");
        });
    });
    struct Fetcher : ComponentOf<Fetcher> {};
    auto& owner = t->createObject("Fetcher").addComponent<Fetcher>();
    std::string got;
    bool finished = false;
    // The lambda is a coroutine, and its captures live in the lambda object and not in the
    // coroutine frame. The object must therefore outlive the routine, which is why it has a name
    // here. The address is taken by value, so the frame owns its copy and the caller's temporary
    // may go away.
    auto routine = [&](std::string url) -> Routine {
        auto r = owner.engine().require<Web>().get(std::move(url));
        // Suspends the routine until the request is done; the frames run by the loop below resume
        // it. The local r keeps the request alive in the meantime.
        co_await r;
        got = r->text();
        finished = true;
    };
    owner.startRoutine(routine(server.url("/version")));
    // Starting the routine must not block until the answer is there: it gets at most as far as the
    // await.
    EXPECT_FALSE(finished);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!finished && std::chrono::steady_clock::now() < end) {
        t->frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(finished);
    EXPECT_EQ(got, "1.2\n");
}

TEST_F(WebRequests, OtherSchemesAreRefused) {
    // Covers foreign schemes, addresses with no scheme, an empty address and a blank inside the
    // scheme. All are refused inside get(), so they are done before any frame runs.
    for (const char* url : {"ftp://127.0.0.1/file", "gopher://127.0.0.1/", "javascript:alert(1)",
                            "data:text/plain,hi", "127.0.0.1/page", "", "ht tp://127.0.0.1/",
                            "market://details?id=x", "mailto:someone@example.com"}) {
        // Cleared for each address, so every refusal has to write its own log line and cannot pass
        // on an earlier one.
        t->log().clear();
        auto r = web.get(url);
        EXPECT_TRUE(r->isDone()) << url;
        EXPECT_NE(r->error(), "") << url;
        EXPECT_TRUE(t->log().contains("Web request refused")) << url;
    }
    WebForm form;
    form.addField("a", "b");
    // A file address is fine for get() but has nothing to post to, so the same scheme is refused
    // here.
    auto p = web.post("file:///etc/hostname", form);
    EXPECT_TRUE(p->isDone());
    EXPECT_NE(p->error(), "");
    EXPECT_EQ(web.activeCount(), 0u);
}

TEST_F(WebRequests, AbortAndShutdownEndPendingRequests) {
    // Reads the request and then stays silent for five seconds, so the requests below are still
    // waiting when they are aborted or their engine goes away.
    RawServer silent([](const Connection& c) {
        c.readRequest();
        c.pause(5000);
    });
    auto r = web.get(silent.url("/"));
    t->frame();
    r->abort();
    EXPECT_TRUE(r->isDone());
    EXPECT_EQ(r->error(), "Request aborted");
    // The aborted request is done at once, but the count of active requests is checked only after
    // one more frame, which gives the module its chance to drop it.
    t->frame();
    EXPECT_EQ(web.activeCount(), 0u);

    // Declared outside the block so that it outlives the engine that made it. Destroying the
    // engine must finish the request with an error, or whoever still holds it would wait forever.
    WebRequestPtr pending;
    {
        testing_support::TestEngine other;
        pending = other->require<Web>().get(silent.url("/"));
        other->frame();
        EXPECT_FALSE(pending->isDone());
    }
    EXPECT_TRUE(pending->isDone());
    EXPECT_NE(pending->error(), "");
}

TEST_F(WebRequests, LimitsOutsideTheirRangeFallBackToDefaults) {
    struct Case {
        const char* key;
        nlohmann::json value;
        // A plain function pointer is enough, because the lambdas below capture nothing. Each
        // converts its limit to double, so one table can hold limits of different types.
        double (*field)(const WebLimits&);
        double expected;  // the default, or the value when it is fine
        bool refused;
    };
    // A default-constructed WebLimits supplies the expected values, so the table stays right when
    // a default changes.
    const WebLimits d;
    auto timeout = [](const WebLimits& l) { return l.timeoutSeconds; };
    auto connect = [](const WebLimits& l) { return l.connectTimeoutSeconds; };
    auto lowSpeed = [](const WebLimits& l) { return static_cast<double>(l.lowSpeedBytesPerSecond); };
    auto lowTime = [](const WebLimits& l) { return static_cast<double>(l.lowSpeedSeconds); };
    auto body = [](const WebLimits& l) { return static_cast<double>(l.maxBodyBytes); };
    auto redirects = [](const WebLimits& l) { return static_cast<double>(l.maxRedirects); };
    // Refused are values of the wrong kind ("soon", 1.5 where whole seconds are needed), negative
    // ones and ones too large for the field, such as 1e300 or 2 to the power 64 minus 1. Zero is
    // no valid time-out but is a valid number of redirects, and a number written as text, "250",
    // is accepted.
    const Case cases[] = {
        {"web_timeout", 0, timeout, d.timeoutSeconds, true},
        {"web_timeout", "soon", timeout, d.timeoutSeconds, true},
        {"web_timeout", 1e300, timeout, d.timeoutSeconds, true},
        {"web_max_body_bytes", -5, body, static_cast<double>(d.maxBodyBytes), true},
        {"web_max_body_bytes", 18446744073709551615ull, body, static_cast<double>(d.maxBodyBytes), true},
        {"web_low_speed_limit", 1e300, lowSpeed, static_cast<double>(d.lowSpeedBytesPerSecond), true},
        {"web_low_speed_time", 1.5, lowTime, static_cast<double>(d.lowSpeedSeconds), true},
        {"web_max_redirects", 1e300, redirects, static_cast<double>(d.maxRedirects), true},
        {"web_max_redirects", 21, redirects, static_cast<double>(d.maxRedirects), true},
        {"web_max_redirects", -1, redirects, static_cast<double>(d.maxRedirects), true},
        // Values in range are taken as they are.
        {"web_connect_timeout", 2.5, connect, 2.5, false},
        {"web_max_redirects", 0, redirects, 0, false},
        {"web_low_speed_limit", "250", lowSpeed, 250, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
        // A new engine for each case, so its log starts without lines about earlier cases and only
        // this one setting is changed.
        testing_support::TestEngine fresh;
        fresh->config().set(c.key, c.value);
        const double got = c.field(fresh->require<Web>().limits());
        EXPECT_EQ(got, c.expected);
        const bool refused = fresh->log().contains(std::string("Setting \"") + c.key + "\" must be");
        EXPECT_EQ(refused, c.refused);
        (void)fresh->require<Web>().limits();
        // By now the limits have been read twice. A refused setting must still have only one line
        // in the log, and an accepted one none.
        int lines = 0;
        for (auto& l : fresh->log().lines()) lines += l.text.find(c.key) != std::string::npos;
        EXPECT_EQ(lines, refused ? 1 : 0) << "said once, not at every request";
    }
}

// Faults -----------------------------------------------------------------------------------------

TEST_F(WebRequests, EveryFaultEndsWithAClearErrorAndNoPartialFile) {
    HttpServer http([](httplib::Server& s) {
        s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such page", "text/plain");
        });
        s.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("boom", "text/plain");
        });
        s.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        s.Get("/tofile", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/hostname");
        });
        s.Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const int n = std::stoi(req.matches[1]);
            if (n == 0)
                res.set_content("arrived", "text/plain");
            else
                res.set_redirect("/hop/" + std::to_string(n - 1));
        });
        s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            // One byte more than the limit from SetUp, the smallest body that must be refused.
            res.set_content(std::string((1 << 20) + 1, 'b'), "application/octet-stream");
        });
    });
    // Returns straight after reading the request, so the connection ends without a single byte of
    // an answer.
    RawServer closesAtOnce([](const Connection& c) { c.readRequest(); });
    RawServer neverAnswers([](const Connection& c) {
        c.readRequest();
        c.pause(8000);
    });
    // Sends one byte every 100 ms, about 10 a second, for up to 8 seconds. The transfer never
    // stalls completely, so only the low-speed limit can end it early.
    RawServer trickles([](const Connection& c) {
        c.readRequest();
        c.send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
        for (int i = 0; i < 80 && c.send("x") && c.pause(100); ++i) {
        }
    });
    // Promises 1000 bytes and closes after 400. The client can tell that the body is incomplete
    // only from the Content-Length.
    RawServer closesMidBody([](const Connection& c) {
        c.readRequest();
        c.send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(400, 'p'));
    });
    // No length is announced, so the limit has to be applied while bytes arrive. The loop offers
    // up to 64 * 64 KiB = 4 MiB, four times the limit, and stops as soon as a send fails.
    RawServer endlessWithoutLength([](const Connection& c) {
        c.readRequest();
        c.send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
        const std::string chunk(64 * 1024, 'q');
        for (int i = 0; i < 64 && c.send(chunk); ++i) {
        }
    });

    struct Case {
        const char* what;
        std::string url;
        std::string error;  // a part of the expected error text
        // The status of the last answer whose header arrived: 0 when there was none, 200 when the
        // fault came during the body, 302 when a redirect was not followed.
        long status = 0;
        // Only the cases about time have short limits; the others keep the game's (a short limit
        // there would end a slow answer with a time-out instead of the fault the case is about).
        double timeout = 60;     // web_timeout for this case
        long lowSpeedTime = 20;  // web_low_speed_time for this case
    };
    // "never answers" raises the low-speed time to 30 so that its 1.5-second time-out fires first;
    // "trickles" does the reverse, with 1 second of low speed against a 60-second time-out. The
    // redirect to a file address must fail although get() accepts such addresses directly from the
    // caller.
    const std::vector<Case> cases = {
        {"server down", "http://127.0.0.1:" + std::to_string(web_test::closedPort()) + "/", "connect"},
        {"closes at once", closesAtOnce.url("/"), "Empty reply"},
        {"never answers", neverAnswers.url("/"), "timed out", 0, 1.5, 30},
        {"trickles", trickles.url("/"), "too slow", 200, 60, 1},
        {"closes mid-body", closesMidBody.url("/"), "transfer closed", 200},
        {"404", http.url("/missing?key=SECRET123"), "404 Not Found", 404},
        {"500", http.url("/broken"), "500 Internal Server Error", 500},
        {"over the limit with Content-Length", http.url("/big"), "larger than the limit of 1048576 bytes",
         200},
        {"over the limit without Content-Length", endlessWithoutLength.url("/"), "larger than the limit",
         200},
        {"redirect loop", http.url("/loop"), "Maximum (5) redirects followed", 302},
        {"six redirects", http.url("/hop/6"), "Maximum (5) redirects followed", 302},
        {"redirect to a file address", http.url("/tofile"), "Protocol \"file\" not supported", 302},
    };
    const fs::path target = out.path() / "bundles" / "saved.bin";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with an earlier file at the target, so a download that writes there
        // before it is complete would be noticed.
        ASSERT_TRUE(writeFileAtomically(target, "old"));
        t->config().set("web_timeout", c.timeout);
        t->config().set("web_low_speed_time", c.lowSpeedTime);
        t->config().set("web_low_speed_limit", 1000);  // the trickle sends 10 bytes a second
        t->log().clear();
        auto r = web.download(c.url, target);
        // Allows five seconds beyond the case's own time-out. For "never answers" that is 6.5
        // seconds, less than the server's 8-second pause, so the server hanging up cannot be what
        // ends the request.
        ASSERT_TRUE(runUntilDone(*t, *r, c.timeout + 5)) << "still running";
        EXPECT_NE(r->error().find(c.error), std::string::npos) << r->error();
        EXPECT_EQ(r->responseCode(), c.status);
        EXPECT_EQ(slurp(target), "old") << "the earlier file is left as it was";
        EXPECT_EQ(contents(out.path()), (std::vector<std::string>{"bundles", "bundles/saved.bin"}))
            << "no partial file";
        // From 400 on the body is an error page that arrived whole, and it may be kept. Below 400
        // a failure means the body was cut short or refused.
        if (c.status < 400) {
            EXPECT_TRUE(r->bytes().empty()) << "no partial body is handed out";
        }
        EXPECT_TRUE(t->log().contains("failed")) << "a log line tells of the failure";
        // The 404 address carries a key in its query. Log lines may tell of the failure but must
        // not repeat that value.
        for (const auto& line : t->log().lines())
            EXPECT_EQ(line.text.find("SECRET123"), std::string::npos) << line.text;
    }
    // An error page keeps its body for the caller to read.
    auto page = web.get(http.url("/missing"));
    ASSERT_TRUE(runUntilDone(*t, *page));
    EXPECT_EQ(page->text(), "no such page");
}

TEST_F(WebRequests, TlsCertificatesAreVerified) {
    // A self-signed certificate for 127.0.0.1, made by the openssl tool.
    const fs::path cert = out.path() / "cert.pem", key = out.path() / "key.pem";
    const std::string openssl = "/usr/bin/openssl";
    // Without the tool there is no certificate to serve, so the test is reported as skipped and
    // not as failed.
    if (::access(openssl.c_str(), X_OK) != 0) GTEST_SKIP() << "the openssl tool is not installed";
    // The address has to be in subjectAltName as an IP entry, because that is where clients look
    // for it. The -nodes option leaves the key without a passphrase, so the server can load it
    // from its path alone.
    std::vector<std::string> args = {openssl,
                                     "req",
                                     "-x509",
                                     "-newkey",
                                     "ec",
                                     "-pkeyopt",
                                     "ec_paramgen_curve:prime256v1",
                                     "-nodes",
                                     "-keyout",
                                     key.string(),
                                     "-out",
                                     cert.string(),
                                     "-days",
                                     "1",
                                     "-subj",
                                     "/CN=127.0.0.1",
                                     "-addext",
                                     "subjectAltName=IP:127.0.0.1"};
    // The pointers refer to the strings in args, so args must not change or go away before the
    // process is started. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    // Sends the tool's progress output to /dev/null so that it does not mix with the test report.
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn returns the error number itself, so 0 means that the process was started, not
    // that it has succeeded.
    ASSERT_EQ(posix_spawn(&pid, openssl.c_str(), &quiet, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&quiet);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Checked after waitpid, when the child has ended: only then are the exit status valid and the
    // files completely written.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0 && fs::exists(cert));

    httplib::SSLServer server(cert.c_str(), key.c_str());
    ASSERT_TRUE(server.is_valid());
    server.Get("/secure", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("private", "text/plain");
    });
    // One request for each connection, so no idle connection keeps the server busy when it is told
    // to stop.
    server.set_keep_alive_max_count(1);
    // Binding happens before the thread starts, because the address below needs the port number
    // the system picked.
    const int port = server.bind_to_any_port("127.0.0.1");
    // listen_after_bind() blocks until stop() is called, so it needs a thread of its own while the
    // test runs frames here.
    std::thread serving([&] { server.listen_after_bind(); });
    const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/secure";

    auto refused = web.get(url);
    ASSERT_TRUE(runUntilDone(*t, *refused));
    // The certificate is signed by itself and not by an authority the client knows, so the
    // connection must fail before any of the page arrives.
    EXPECT_NE(refused->error().find("certificate"), std::string::npos) << refused->error();
    EXPECT_TRUE(refused->bytes().empty());

    // Everything else stays the same, the address and the server included, so the setting alone
    // decides that the second request succeeds.
    t->config().set("web_verify_tls", false);  // only on purpose, and it says so
    auto allowed = web.get(url);
    ASSERT_TRUE(runUntilDone(*t, *allowed));
    EXPECT_EQ(allowed->error(), "");
    EXPECT_EQ(allowed->text(), "private");
    EXPECT_TRUE(t->log().contains("TLS verification is off"));
    // The order matters: join() waits for listen_after_bind() to return, which happens only after
    // stop(). The join itself is needed because destroying a thread that is still joinable ends
    // the program.
    server.stop();
    serving.join();
}
