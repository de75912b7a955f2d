/*
 * Makes up analytics traffic and posts it to a studio server. Simulator::run works out how easy
 * each level is, then starts threads that each take the next player index, build that Player and
 * go through its days in order. playDay turns a day into finished JSON batches and feedback texts,
 * which the thread posts before it asks for the next day. A player's level and random generator
 * carry over from day to day, so one thread must play the days in ascending order. What the
 * threads write in common is the player counter, the totals and the first error message.
 */
#include "Simulator.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>
#include <vector>

#include "engine/core/AtomicFile.h"
#include "engine/core/TimeText.h"

namespace studio {

namespace {

using nlohmann::json;
// Levels are numbered from 1, so the tables per level have kLevels + 1 entries and entry 0 is not
// used.
constexpr int kLevels = 60;
constexpr int kBatchSize = 50;
constexpr int kMaxShots = 8;

/// How easy each level is, 0..1, from the solver's forgiveness and timing window.
std::vector<double> levelEase(const std::filesystem::path& file) {
    // A level missing from the file keeps forgiveness 1.0 and window -1 (unknown). A file that
    // cannot be read or parsed leaves all levels so, and each ease then comes out as 1.0.
    std::vector<double> forgiveness(kLevels + 1, 1.0), window(kLevels + 1, -1.0);
    std::string text;
    json doc = engine::readFile(file, text) ? json::parse(text, nullptr, false) : json();
    double widest = 0;
    for (int l = 1; l <= kLevels && doc.is_object(); ++l) {
        const auto e = doc.find("Level" + std::to_string(l));
        if (e == doc.end() || !e->is_object()) continue;
        if (auto f = e->find("forgiveness"); f != e->end() && f->is_number())
            forgiveness[static_cast<std::size_t>(l)] = std::clamp(f->get<double>(), 0.0, 1.0);
        // A timing window as a number, or as an object with a numeric width: only its size
        // relative to the widest one counts, whatever its unit.
        for (const char* k : {"timingWindow", "timing_window", "window"}) {
            auto w = e->find(k);
            if (w == e->end()) continue;
            double v = -1;
            if (w->is_number()) v = w->get<double>();
            if (w->is_object())
                for (const char* inner : {"width", "frames", "seconds"})
                    if (auto x = w->find(inner); x != w->end() && x->is_number()) v = x->get<double>();
            if (w->is_array() && w->size() == 2 && (*w)[0].is_number() && (*w)[1].is_number())
                v = (*w)[1].get<double>() - (*w)[0].get<double>();
            if (v > 0) {
                window[static_cast<std::size_t>(l)] = v;
                widest = std::max(widest, v);
            }
            // The first key present decides, even when its value gives no usable width.
            break;
        }
    }
    std::vector<double> ease(kLevels + 1, 1.0);
    for (int l = 1; l <= kLevels; ++l) {
        const auto i = static_cast<std::size_t>(l);
        // The widest window counts as 1, and so does an unknown one. With forgiveness 0.5 and a
        // window half the widest, ease is (0.3 + 0.35) * (0.55 + 0.225), about 0.50. The constants
        // keep it between 0.165 and 1 however hard the level is.
        const double w = window[i] > 0 && widest > 0 ? window[i] / widest : 1.0;
        ease[i] = (0.3 + 0.7 * forgiveness[i]) * (0.55 + 0.45 * w);
    }
    return ease;
}

// Lays 122 random bits out as a version 4 UUID: the literal 4 is the version, and 0x8000 over 14
// random bits makes the fourth group start with 8, 9, a or b. The text is 36 characters long,
// which fits buf with its end mark.
std::string uuid(std::mt19937_64& rng) {
    const std::uint64_t a = rng(), b = rng();
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x-%04x-4%03x-%04x-%012llx", static_cast<unsigned>(a >> 32),
                  static_cast<unsigned>((a >> 16) & 0xffff), static_cast<unsigned>(a & 0xfff),
                  static_cast<unsigned>(0x8000 | ((b >> 48) & 0x3fff)),
                  static_cast<unsigned long long>(b & 0xffffffffffffULL));
    return buf;
}

/// One simulated player's events, batched per session.
class Player {
  public:
    // Seed and index alone set the generator's state, so a player's stream does not depend on
    // which thread plays it or when. ease is kept by reference and must outlive the player.
    Player(std::uint64_t seed, int index, const std::vector<double>& ease, std::chrono::sys_days firstDay)
        : rng_(seed * 0x9E3779B97F4A7C15ULL + static_cast<std::uint64_t>(index) * 0xBF58476D1CE4E5B9ULL + 1),
          ease_(ease),
          firstDay_(firstDay) {
        id_ = uuid(rng_);
        skill_ = std::uniform_real_distribution<double>(0.15, 1.0)(rng_);
    }

    /// The batches and feedback texts of one day.
    void playDay(int day, std::vector<std::string>& batches, std::vector<std::string>& feedback) {
        // Players drift away over the days; the more skilled ones stay longer.
        const double p = (0.55 + 0.4 * skill_) * std::pow(0.93, day);
        // On day 0 a player of skill 1.0 plays with chance 0.95 and one of skill 0.15 with 0.61;
        // by day 10 both are multiplied by 0.93 to the tenth, about 0.48.
        if (!chance(p)) return;
        const int sessions = 1 + (chance(0.3) ? 1 : 0);
        for (int s = 0; s < sessions; ++s) {
            session_ = uuid(rng_);
            clock_ = std::chrono::sys_days(firstDay_ + std::chrono::days(day)) +
                     std::chrono::seconds(std::uniform_int_distribution<int>(8 * 3600, 22 * 3600)(rng_));
            events_ = json::array();
            playSession();
            if (chance(0.015))
                feedback.push_back(
                    texts_[std::uniform_int_distribution<std::size_t>(0, std::size(texts_) - 1)(rng_)] +
                    std::to_string(level_));
            flush(batches);
        }
    }

  private:
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

    // The clock moves on by 3 to 40 seconds before each event, so the times within a session
    // strictly rise.
    void event(const std::string& name, json params = json::object()) {
        clock_ += std::chrono::seconds(std::uniform_int_distribution<int>(3, 40)(rng_));
        events_.push_back({{"id", uuid(rng_)},
                           {"time", engine::formatIso8601Utc(clock_, true)},
                           {"session", session_},
                           {"player", id_},
                           {"type", "event"},
                           {"name", name},
                           {"parameters", std::move(params)}});
    }
    // Adds the current level as text under Action, so it has to be called before level_ changes.
    void levelEvent(const std::string& name, json more = json::object()) {
        more["Action"] = std::to_string(level_);
        event(name, std::move(more));
    }
    void ad(const std::string& kind, const std::string& outcome) {
        event("Ad Outcome",
              {{"kind", kind}, {"outcome", outcome}, {"network", chance(0.5) ? "Alpha" : "Beta"}});
    }

    void playSession() {
        event("App Opened");
        event("Play Button Clicked");
        const int attempts = std::uniform_int_distribution<int>(2, 12)(rng_);
        int failedHere = 0;
        for (int a = 0; a < attempts; ++a) {
            levelEvent("Level Started");
            const double ease = ease_[static_cast<std::size_t>(level_)];
            // ease counts squared: at skill 0.5 an ease of 1.0 gives 0.05 + 0.375 = 0.425 per
            // shot, an ease of 0.5 only about 0.14. The clamp leaves the hardest level possible
            // and the easiest one missable.
            const double pot = std::clamp(0.05 + 0.75 * skill_ * ease * ease, 0.02, 0.95);
            // Drawn only after a shot has missed, so the real chance of losing on a shot is (1 -
            // pot) * scratch. At skill 0.5 and ease 0.5 scratch is 0.04 + 0.06 * 0.7 = 0.082.
            const double scratch = 0.04 + 0.12 * (1.0 - skill_) * (1.2 - ease);
            int shots = 0;
            bool done = false, lost = false;
            while (!done && !lost && shots < kMaxShots) {
                ++shots;
                if (chance(pot))
                    done = true;
                else if (chance(scratch))
                    lost = true;
            }
            if (done) {
                failedHere = 0;
                const int stars = shots == 1 ? 3 : shots == 2 ? 2 : 1;
                levelEvent("Level Completed",
                           {{"Shots", std::to_string(shots)}, {"Stars", std::to_string(stars)}});
                if (stars < 3 && chance(0.2)) {
                    const bool watched = chance(0.8);
                    ad("rewarded", watched ? "completed" : "skipped");
                    if (watched) levelEvent("AD used on level");
                }
                next();
                continue;
            }
            ++failedHere;
            // lost ended the attempt early; otherwise all kMaxShots shots missed and the player
            // leaves the level. level_ stays as it is in both cases, so the next attempt is on the
            // same level.
            if (lost) {
                levelEvent("Level Replayed");
            } else {
                levelEvent("Back From Level");
            }
            // From the third failure in a row an ad may buy a way past the level; an ad broken off
            // changes nothing. Giving up is drawn only when no ad was offered, so from the fourth
            // failure on its chance is 0.65 * 0.5 = 0.325 per failed attempt.
            if (failedHere >= 3 && chance(0.35)) {
                const bool watched = chance(0.8);
                ad("rewarded", watched ? "completed" : "skipped");
                if (watched) {
                    levelEvent("Level Skipped");
                    failedHere = 0;
                    next();
                }
            } else if (failedHere >= 4 && chance(0.5)) {
                return;  // gives up for today
            }
        }
    }

    // Next Pressed is logged with the level being left; then level_ moves on, from 60 back to 1
    // (60 % 60 + 1). nextPresses_ is not reset between sessions, so the fifth press brings an
    // interstitial even when it falls on a later day.
    void next() {
        levelEvent("Next Pressed");
        if (++nextPresses_ % 5 == 0) ad("interstitial", chance(0.85) ? "completed" : "closed");
        level_ = level_ % kLevels + 1;
    }

    // A session of 120 events makes batches of 50, 50 and 20. They all bear the clock of the
    // session's last event as sentAt.
    void flush(std::vector<std::string>& batches) {
        for (std::size_t at = 0; at < events_.size(); at += kBatchSize) {
            json events = json::array();
            for (std::size_t i = at; i < std::min(events_.size(), at + kBatchSize); ++i)
                events.push_back(events_[i]);
            json body = {{"sdk", "tessaro-simulator/1"},
                         {"app", "com.tobrel.tessaro"},
                         {"appVersion", "1.0"},
                         {"sentAt", engine::formatIso8601Utc(clock_, true)},
                         {"dropped", 0},
                         {"player", id_},
                         {"events", std::move(events)}};
            batches.push_back(body.dump());
        }
    }

    static constexpr const char* texts_[] = {
        "Love the game! The aiming feels great on level ",
        "The striker went in the pocket again and again, too hard: level ",
        "Please add more levels. I am stuck on ",
        "Ads are a bit too often. Otherwise fun. Level ",
    };

    std::mt19937_64 rng_;
    const std::vector<double>& ease_;
    std::chrono::sys_days firstDay_;
    std::string id_, session_;
    double skill_ = 0.5;
    int level_ = 1;
    int nextPresses_ = 0;
    engine::WallClock::time_point clock_;
    json events_;
};

std::optional<std::chrono::sys_days> parseDay(const std::string& text) {
    int y = 0;
    unsigned m = 0, d = 0;
    if (std::sscanf(text.c_str(), "%4d-%2u-%2u", &y, &m, &d) != 3) return std::nullopt;
    const std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
    if (!ymd.ok()) return std::nullopt;
    return std::chrono::sys_days(ymd);
}

}  // namespace

Simulator::Result Simulator::run() {
    Result result;
    if (options_.players < 1 || options_.days < 1) {
        result.error = "players and days must be at least 1";
        return result;
    }
    std::chrono::sys_days first = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()) -
                                  std::chrono::days(options_.days - 1);
    if (!options_.firstDay.empty()) {
        const auto day = parseDay(options_.firstDay);
        if (!day) {
            result.error = "the first day is written YYYY-MM-DD";
            return result;
        }
        first = *day;
    }
    const std::vector<double> ease = levelEase(options_.solutions);

    std::atomic<int> nextPlayer{0};
    std::atomic<std::int64_t> acknowledged{0}, generated{0}, batches{0}, failed{0}, feedback{0};
    std::mutex errorMutex;
    auto work = [&] {
        httplib::Client client(options_.url);
        client.set_connection_timeout(std::chrono::seconds(5));
        client.set_read_timeout(std::chrono::seconds(30));
        client.set_keep_alive(false);
        auto post = [&](const std::string& path, const std::string& body, const char* type,
                        const httplib::Headers& headers) -> httplib::Result {
            // A batch that got no answer may have been stored anyway: sending it again is safe,
            // since the server keeps each event id once.
            for (int attempt = 0;; ++attempt) {
                httplib::Result r = client.Post(path, headers, body, type);
                if (r && r->status >= 200 && r->status < 300) return r;
                if (r && r->status >= 400 && r->status < 500) return r;  // sending again cannot help
                // No answer, a 3xx and a 5xx are tried again: six tries in all, with waits of 50,
                // 100, 200, 400 and 800 ms between them, and then the last result goes back as it
                // is.
                if (attempt == 5) return r;
                std::this_thread::sleep_for(std::chrono::milliseconds(50 << attempt));
            }
        };
        for (int i; (i = nextPlayer++) < options_.players;) {
            Player player(options_.seed, i, ease, first);
            for (int day = 0; day < options_.days; ++day) {
                std::vector<std::string> dayBatches, dayFeedback;
                player.playDay(day, dayBatches, dayFeedback);
                for (const std::string& body : dayBatches) {
                    ++batches;
                    const std::int64_t count = static_cast<std::int64_t>(json::parse(body)["events"].size());
                    generated += count;
                    auto r =
                        post("/analytics/batch", body, "application/json", {{"X-Api-Key", options_.apiKey}});
                    // Parsing without exceptions turns a body that is not JSON into a discarded
                    // value, which is no object. So a 2xx answer without a numeric acknowledged
                    // also counts as a failed batch.
                    json reply = r && r->status >= 200 && r->status < 300
                                     ? json::parse(r->body, nullptr, false)
                                     : json();
                    if (reply.is_object() && reply.contains("acknowledged") &&
                        reply["acknowledged"].is_number()) {
                        acknowledged += reply["acknowledged"].get<std::int64_t>();
                    } else {
                        ++failed;
                        // result.error is a plain string that the threads share, so it is tested
                        // and set under the lock, and the first message stays.
                        std::lock_guard lock(errorMutex);
                        if (result.error.empty())
                            result.error = r ? "a batch was answered " + std::to_string(r->status)
                                             : "a batch got no answer: " + httplib::to_string(r.error());
                    }
                }
                for (const std::string& text : dayFeedback) {
                    auto r = post("/vexel/pp_feedback.php",
                                  "message=" + httplib::detail::encode_query_param(text) +
                                      "&mail=support%40tobrel.example",
                                  "application/x-www-form-urlencoded", {});
                    if (r && r->status == 200) ++feedback;
                }
            }
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < std::max(1, options_.clients); ++t) threads.emplace_back(work);
    // After the joins no worker touches result or the counters any more, so the totals are final
    // when they are copied.
    for (auto& t : threads) t.join();
    result.acknowledged = acknowledged;
    result.generated = generated;
    result.batches = batches;
    result.failedBatches = failed;
    result.feedback = feedback;
    result.ok = failed == 0;
    return result;
}

}  // namespace studio
