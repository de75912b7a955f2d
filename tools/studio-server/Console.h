#pragma once
// Console: the studio's dashboard at /console and the JSON behind it at /console/api/levels,
// /days, /ads and /feedback, read from the EventStore. Both need the console token, as
// "Authorization: Bearer TOKEN" or "?token=TOKEN"; without it the answer is a bare 401. The page
// is HTML, CSS and a script of our own, drawn as SVG in the browser, with nothing from outside.
// Beside each level's figures stand the solver's forgiveness and timing window, read from the
// solutions file on every request (a designer may be editing it).

#include <httplib.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "EventStore.h"

namespace studio {

class Console {
  public:
    static constexpr int kLevels = 60;
    static constexpr int kFeedbackLimit = 200;  // rows of one feedback answer unless ?limit= says fewer

    Console(EventStore& store, std::string token, std::filesystem::path solutions);

    /// Adds the console's routes to the server (before its catch-all content route).
    void attach(httplib::Server& server);

    /// The figures of each answer; null when the store could not be read (the reason in `error`).
    nlohmann::ordered_json levels(std::string* error) const;
    nlohmann::ordered_json days(std::string* error) const;
    nlohmann::ordered_json ads(std::string* error) const;
    nlohmann::ordered_json feedback(const std::string& search, int limit, std::string* error) const;

    /// True when the request carries the token (compared in constant time).
    bool authorised(const httplib::Request& req) const;
    /// A token for a first start: 32 random hexadecimal digits.
    static std::string makeToken();
    /// The token kept in `file`, or a new one written there (0600) when there is none; `made`
    /// tells which.
    static std::string loadOrMakeToken(const std::filesystem::path& file, bool* made, std::string* error);

  private:
    void answerJson(const nlohmann::ordered_json& doc, const std::string& error,
                    httplib::Response& res) const;

    EventStore& store_;
    std::string token_;
    std::filesystem::path solutions_;
};

}  // namespace studio
