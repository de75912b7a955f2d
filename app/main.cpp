#include "app/App.h"

int main(int argc, char** argv) {
    return tessaro::app::run(argc, argv);
}
