#pragma once
// Identifiers that must differ between installations and runs (a user id, a session id, an event
// id). They come from std::random_device, never from the engine's streams, whose seeds a test or a
// level may fix. Safe from any thread.

#include <string>

namespace engine {

/// `digits` lower-case hexadecimal digits drawn from the system's random device.
std::string randomHex(std::size_t digits);
/// A random 128-bit identifier written as 32 lower-case hexadecimal digits in groups of
/// 8-4-4-4-12 joined by hyphens (a version 4 UUID).
std::string randomUuid();
/// True for text of that form (any version digit).
bool isUuidText(const std::string& text);

}  // namespace engine
