# The two commands of the README. Each installs what is missing, configures and builds first.
#   make play   build and run the demo (on Xvfb when there is no display)
#   make test   build and run every test through CTest (starts its own Xvfb when needed)
#   make video  build and capture the whole demo to build/halcyon.mp4 (1280 x 720, 60 fps)
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: play test video build deps

deps:
	scripts/install-deps

build: deps
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS)

play: build
	scripts/play $(BUILD)

test: build
	scripts/with-display ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

video: build
	scripts/with-display $(BUILD)/halcyon-capture $(BUILD)/halcyon.mp4 --size 1280x720 --fps 60
