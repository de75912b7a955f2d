// A program that does nothing, linked to the same libraries as the game: the floor of a start of
// the game's executable (loading and relocating those libraries, their static initialisers).
int main() {
    return 0;
}
