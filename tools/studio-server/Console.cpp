/*
 * Turns the EventStore's rows into the JSON figures of the dashboard and serves them, with the
 * page itself, behind one token check. attach() registers the routes; each request passes
 * authorised(), then one figures method runs its SQL through the store, and answerJson() sends the
 * result or a 500. A null document is the sign of a failed read throughout, so a query that merely
 * finds nothing gives an array and not null. loadOrMakeToken() supplies the token on its own,
 * before a Console exists to hold it. The object keeps a reference to the store and its handlers
 * keep `this`, so the store must outlive the console and the console must outlive the server's use
 * of the routes.
 */
#include "Console.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>

#include "engine/core/AtomicFile.h"
#include "engine/core/RandomId.h"

namespace studio {

// The page, made from console/index.html at build time (ConsolePage.cpp).
extern const char* const kConsolePage;

namespace {

using json = nlohmann::ordered_json;

// SQL results arrive as text, so every count passes through here. NULL, text that does not begin
// with a number and a number too large for 64 bits all become 0, so a caller cannot tell them from
// a real zero.
std::int64_t toInt(const std::optional<std::string>& v) {
    if (!v) return 0;
    try {
        return std::stoll(*v);
    } catch (const std::exception&) {
        return 0;
    }
}

/// The median of a histogram {value: count}; the mean of the two middle values for an even total.
json median(const std::map<std::int64_t, std::int64_t>& histogram) {
    // Works on the counts without unrolling them into a list. For {3: 2, 6: 2} the total is 4 and
    // the middle indexes are 1 and 2: index 1 falls among the threes, index 2 among the sixes, and
    // the answer is 4.5. With an odd total both indexes are the same and the value stays an
    // integer. An empty histogram gives null, which also keeps rbegin() below from meeting an
    // empty map.
    std::int64_t total = 0;
    for (const auto& [v, n] : histogram) total += n;
    if (total == 0) return nullptr;
    // Finds the value at a zero-based position in the sorted data: the map walks its values in
    // ascending order, and the first one whose running count passes the index holds it.
    auto at = [&](std::int64_t index) {
        std::int64_t seen = 0;
        for (const auto& [v, n] : histogram) {
            seen += n;
            if (index < seen) return v;
        }
        return histogram.rbegin()->first;
    };
    const std::int64_t lo = at((total - 1) / 2), hi = at(total / 2);
    if (lo == hi) return lo;
    return (static_cast<double>(lo) + static_cast<double>(hi)) / 2.0;
}

/// The solver's figures of each level, tolerant of entries that lack them (null then).
std::map<int, std::pair<json, json>> readSolutions(const std::filesystem::path& file) {
    // Each failure here only means fewer figures: a file that cannot be read or parsed gives an
    // empty map, and levels() then shows null for both columns. The parse is told not to throw;
    // broken text gives a discarded value, which fails the is_object() test.
    std::map<int, std::pair<json, json>> out;
    std::string text;
    if (!engine::readFile(file, text)) return out;
    const json doc = json::parse(text, nullptr, false);
    if (!doc.is_object()) return out;
    for (const auto& [key, entry] : doc.items()) {
        if (!key.starts_with("Level") || !entry.is_object()) continue;
        // The number follows the five letters of "Level", so "Level12" is stored under 12. A key
        // with no number after the prefix is passed over without losing the other levels.
        int level = 0;
        try {
            level = std::stoi(key.substr(5));
        } catch (const std::exception&) {
            continue;
        }
        json forgiveness = nullptr, window = nullptr;
        if (auto f = entry.find("forgiveness"); f != entry.end() && f->is_number()) forgiveness = *f;
        // The window may stand under any of three keys; the first that is present and not null
        // wins, in this order. Its value is passed on as it is, whatever its JSON type, while
        // forgiveness must be a number.
        for (const char* k : {"timingWindow", "timing_window", "window"})
            if (auto w = entry.find(k); w != entry.end() && !w->is_null()) {
                window = *w;
                break;
            }
        out[level] = {forgiveness, window};
    }
    return out;
}

/// `text` for a LIKE pattern that matches it anywhere, its own % _ and \ taken literally.
std::string likeAnywhere(const std::string& text) {
    // The search "50%_A" becomes the pattern "%50\%\_a%". The backslash works as an escape only
    // because the query says ESCAPE '\', and the lower case matches the LOWER() around the columns
    // there; only the letters A to Z are folded here.
    std::string out = "%";
    for (const char c : text) {
        if (c == '%' || c == '_' || c == '\\') out.push_back('\\');
        out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    }
    return out + "%";
}

bool sameText(const std::string& a, const std::string& b) {
    // Constant time for equal lengths: a guess learns nothing from how long the check took.
    if (a.size() != b.size()) return false;
    // Collects the differing bits of every byte pair, so one mismatch anywhere leaves it above
    // zero and the loop has no early exit.
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

Console::Console(EventStore& store, std::string token, std::filesystem::path solutions)
    : store_(store), token_(std::move(token)), solutions_(std::move(solutions)) {}

std::string Console::makeToken() {
    return engine::randomHex(32);
}

std::string Console::loadOrMakeToken(const std::filesystem::path& file, bool* made, std::string* error) {
    // Set to false first, so that every way out except a completed write reports that no token was
    // made.
    if (made) *made = false;
    std::string text;
    if (engine::readFile(file, text)) {
        // A file edited by hand often ends in a newline, which would make every comparison with
        // the token fail. A file that holds nothing but such characters counts as having no token,
        // and a new one is written over it.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
            text.pop_back();
        if (!text.empty()) return text;
    }
    const std::string token = makeToken();
    // Written with owner-only rights from the start: the token opens every player's data.
    const std::filesystem::path temp = file.string() + ".tmp";
    // The token goes to a neighbouring temporary file, is flushed to disk and only then renamed
    // over the real name, so a reader finds either the old content or the whole new line, never a
    // part of it.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const std::string line = token + "\n";
    const bool written = fd >= 0 &&
                         ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) &&
                         ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    std::error_code ec;
    // The rename is tried only after a complete write, and the comma expression then yields its
    // error code. On failure the temporary file is removed and the empty string is returned, a
    // token that authorised() accepts from nobody.
    if (!written || (std::filesystem::rename(temp, file, ec), ec)) {
        if (error) *error = "cannot write the console token to " + file.string();
        std::filesystem::remove(temp, ec);
        return {};
    }
    if (made) *made = true;
    return token;
}

bool Console::authorised(const httplib::Request& req) const {
    // Without this an empty token would match an empty "token" parameter, so a console that has no
    // token stays closed.
    if (token_.empty()) return false;
    const std::string header = req.get_header_value("Authorization");
    // "Bearer " is seven characters long. A header that does not match is not the end: the query
    // parameter is still tried.
    if (header.starts_with("Bearer ") && sameText(header.substr(7), token_)) return true;
    return req.has_param("token") && sameText(req.get_param_value("token"), token_);
}

json Console::levels(std::string* error) const {
    // The three reads stop at the first that fails, and its reason stays in `error`. Each is a
    // transaction of its own, so events stored between them may appear in one set of figures and
    // not yet in another.
    std::vector<SqlRow> counts, shots, stars;
    if (!store_.query(
            "SELECT level, name, COUNT(*) FROM events WHERE level BETWEEN 1 AND ? AND name IN (?, ?, ?, ?)"
            " GROUP BY level, name",
            {kLevels, "Level Started", "Level Completed", "Level Skipped", "AD used on level"}, counts,
            error) ||
        !store_.query("SELECT level, shots, COUNT(*) FROM events WHERE name = ? AND shots IS NOT NULL"
                      " GROUP BY level, shots",
                      {"Level Completed"}, shots, error) ||
        !store_.query("SELECT level, stars, COUNT(*) FROM events WHERE name = ? AND stars IS NOT NULL"
                      " GROUP BY level, stars",
                      {"Level Completed"}, stars, error))
        return nullptr;
    struct Figures {
        std::int64_t started = 0, completed = 0, skips = 0, rewarded = 0;
        std::int64_t stars[3] = {0, 0, 0};
        std::map<std::int64_t, std::int64_t> shots;
    };
    // Gathers the three results by level. Looking up a level that is not there creates one with
    // zeros, which the loops below rely on.
    std::map<std::int64_t, Figures> by;
    for (const SqlRow& r : counts) {
        Figures& f = by[toInt(r[0])];
        const std::string name = r[1].value_or("");
        const std::int64_t n = toInt(r[2]);
        if (name == "Level Started") f.started = n;
        if (name == "Level Completed") f.completed = n;
        if (name == "Level Skipped") f.skips = n;
        if (name == "AD used on level") f.rewarded = n;
    }
    // This query and the next do not limit the level. A NULL level lands under 0 and a level above
    // kLevels under its own number; neither is reached by the output loop, which runs from 1 to
    // kLevels.
    for (const SqlRow& r : shots) by[toInt(r[0])].shots[toInt(r[1])] = toInt(r[2]);
    for (const SqlRow& r : stars) {
        const std::int64_t s = toInt(r[1]);
        // The check keeps the array index within 0 to 2; completions with any other star count are
        // left out of the star figures but still count as completed.
        if (s >= 1 && s <= 3) by[toInt(r[0])].stars[s - 1] = toInt(r[2]);
    }
    const auto solver = readSolutions(solutions_);
    json out = json::array();
    // Walks the fixed range and not the map, so a level nobody has played still gets its row, with
    // zero counts and a null rate and median. The rate is completions over starts, 30 of 40 giving
    // 0.75, and is null without starts to avoid dividing by zero.
    for (int level = 1; level <= kLevels; ++level) {
        const Figures& f = by[level];
        const auto s = solver.find(level);
        out.push_back({{"level", level},
                       {"started", f.started},
                       {"completed", f.completed},
                       {"completionRate", f.started > 0 ? json(static_cast<double>(f.completed) /
                                                               static_cast<double>(f.started))
                                                        : json(nullptr)},
                       {"medianShots", median(f.shots)},
                       {"stars", {f.stars[0], f.stars[1], f.stars[2]}},
                       {"skips", f.skips},
                       {"rewarded", f.rewarded},
                       {"forgiveness", s == solver.end() ? json(nullptr) : s->second.first},
                       {"timingWindow", s == solver.end() ? json(nullptr) : s->second.second}});
    }
    return out;
}

json Console::days(std::string* error) const {
    std::vector<SqlRow> rows;
    // The two names are bound in the order of the question marks, starts before completions, and
    // the columns are read by position below. A day without events has no row, so the answer can
    // have gaps.
    if (!store_.query("SELECT day, COUNT(DISTINCT session), COUNT(DISTINCT player),"
                      " SUM(CASE WHEN name = ? THEN 1 ELSE 0 END), SUM(CASE WHEN name = ? THEN 1 ELSE 0 END),"
                      " COUNT(*) FROM events GROUP BY day ORDER BY day",
                      {"Level Started", "Level Completed"}, rows, error))
        return nullptr;
    json out = json::array();
    for (const SqlRow& r : rows)
        out.push_back({{"day", r[0].value_or("")},
                       {"sessions", toInt(r[1])},
                       {"players", toInt(r[2])},
                       {"started", toInt(r[3])},
                       {"completed", toInt(r[4])},
                       {"events", toInt(r[5])}});
    return out;
}

json Console::ads(std::string* error) const {
    std::vector<SqlRow> rows;
    if (!store_.query("SELECT ad_kind, ad_outcome, COUNT(*) FROM events WHERE ad_kind IS NOT NULL"
                      " GROUP BY ad_kind, ad_outcome ORDER BY ad_kind, ad_outcome",
                      {}, rows, error))
        return nullptr;
    json out = json::array();
    // Remembers each kind's position in `out` and not a reference to it, because a later push_back
    // may move the array's elements.
    std::map<std::string, std::size_t> at;
    for (const SqlRow& r : rows) {
        const std::string kind = r[0].value_or("");
        if (!at.count(kind)) {
            at[kind] = out.size();
            out.push_back({{"kind", kind}, {"total", 0}, {"outcomes", json::object()}});
        }
        // Taken after the possible push_back above, so the reference is valid for the two updates.
        // Outcomes counted 3 and 2 for one kind give it a total of 5.
        json& k = out[at[kind]];
        const std::int64_t n = toInt(r[2]);
        k["outcomes"][r[1].value_or("unknown")] = n;
        k["total"] = k["total"].get<std::int64_t>() + n;
    }
    return out;
}

json Console::feedback(const std::string& search, int limit, std::string* error) const {
    std::vector<SqlRow> rows;
    const std::string pattern = likeAnywhere(search);
    // An empty search makes the first condition true, so every post matches. The newest come
    // first, and the id settles the order of posts received at the same time. The limit is held
    // between 1 and 1000 whatever the caller asks: 0 becomes 1 and 5000 becomes 1000.
    if (!store_.query("SELECT id, received, message, mail, fields FROM feedback"
                      " WHERE ? = '' OR LOWER(message) LIKE ? ESCAPE '\\' OR LOWER(mail) LIKE ? ESCAPE '\\'"
                      " ORDER BY received DESC, id DESC LIMIT ?",
                      {search, pattern, pattern, std::clamp(limit, 1, 1000)}, rows, error))
        return nullptr;
    json out = json::array();
    for (const SqlRow& r : rows) {
        // Stored text that is not valid JSON becomes an empty object, so one bad row does not cost
        // the whole answer.
        json fields = json::parse(r[4].value_or("{}"), nullptr, false);
        if (fields.is_discarded()) fields = json::object();
        out.push_back({{"id", r[0].value_or("")},
                       {"received", r[1].value_or("")},
                       {"message", r[2].value_or("")},
                       {"mail", r[3].value_or("")},
                       {"fields", fields}});
    }
    return out;
}

void Console::answerJson(const json& doc, const std::string& error, httplib::Response& res) const {
    if (doc.is_null()) {
        // The reason goes to the server's own error output; the client learns only that the read
        // failed.
        std::cerr << "studio-server: the console cannot read the database: " << error << std::endl;
        res.status = 500;
        res.set_content("the database could not be read\n", "text/plain");
        return;
    }
    res.set_header("Cache-Control", "no-store");
    // Text from players may hold bytes that are not valid UTF-8, on which dump() would throw by
    // default; the replace handler writes the replacement character in their place.
    res.set_content(doc.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void Console::attach(httplib::Server& server) {
    // Every console route answers a request without the token with a bare 401.
    auto guarded = [this](auto handler) {
        return [this, handler](const httplib::Request& req, httplib::Response& res) {
            if (!authorised(req)) {
                res.status = 401;
                return;
            }
            handler(req, res);
        };
    };
    server.Get("/console/api/levels", guarded([this](const httplib::Request&, httplib::Response& res) {
                   std::string error;
                   answerJson(levels(&error), error, res);
               }));
    server.Get("/console/api/days", guarded([this](const httplib::Request&, httplib::Response& res) {
                   std::string error;
                   answerJson(days(&error), error, res);
               }));
    server.Get("/console/api/ads", guarded([this](const httplib::Request&, httplib::Response& res) {
                   std::string error;
                   answerJson(ads(&error), error, res);
               }));
    server.Get("/console/api/feedback", guarded([this](const httplib::Request& req, httplib::Response& res) {
                   int limit = kFeedbackLimit;
                   if (req.has_param("limit")) {
                       try {
                           // Text without a leading number and a number too large for an int both
                           // throw and are answered with 400. A number that parses but is out of
                           // range is not refused here; feedback() brings it within its bounds.
                           limit = std::stoi(req.get_param_value("limit"));
                       } catch (const std::exception&) {
                           res.status = 400;
                           res.set_content("limit is a number\n", "text/plain");
                           return;
                       }
                   }
                   std::string error;
                   answerJson(feedback(req.get_param_value("q"), limit, &error), error, res);
               }));
    // The library tries routes in the order they were added, so this pattern must stay after the
    // four above or it would answer for them. It is guarded too: without the token an unknown path
    // gives the same 401 as a known one.
    server.Get("/console/api/.*", guarded([](const httplib::Request&, httplib::Response& res) {
                   res.status = 404;
                   res.set_content("no such console figures\n", "text/plain");
               }));
    auto page = guarded([](const httplib::Request&, httplib::Response& res) {
        // The page's own script and style only: a feedback text that slipped past the escaping
        // still could not run a script of its own.
        const std::string nonce = engine::randomHex(32);
        std::string html = kConsolePage;
        // Replaces every placeholder, each nine characters long. The nonce is hexadecimal and
        // cannot contain the placeholder itself, so the search comes to an end.
        for (std::size_t at; (at = html.find("{{NONCE}}")) != std::string::npos;) html.replace(at, 9, nonce);
        res.set_header("Content-Security-Policy", "default-src 'none'; script-src 'nonce-" + nonce +
                                                      "'; style-src 'nonce-" + nonce +
                                                      "'; connect-src 'self'; img-src 'self' data:");
        res.set_header("Cache-Control", "no-store");
        res.set_header("Referrer-Policy", "no-referrer");
        res.set_content(html, "text/html; charset=utf-8");
    });
    server.Get("/console", page);
    server.Get("/console/", page);
}

}  // namespace studio
