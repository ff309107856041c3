# Front door. Each target installs what it needs first.
.PHONY: run test package fuzz bench-view bench-browse bench-program bench-live soak clean

run:            ## build and start the application on its embedded database (ROWS=n: sample data first)
	ROWS=$(ROWS) bash scripts/run-app.sh

test:           ## build and pass every test (sanitizers on, SQLite and PostgreSQL)
	bash scripts/run-tests.sh

package:        ## build the Debian package (build/release/tarsk_*.deb)
	bash scripts/package.sh

fuzz:           ## run each fuzz target for FUZZ_SECONDS (default 60) and print its executions
	bash scripts/install-deps.sh
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash scripts/fuzz.sh run

bench-view:     ## build and run the view benchmark
	bash scripts/run-bench.sh view

bench-browse:   ## build and run the browse benchmark
	bash scripts/run-bench.sh browse

bench-program:  ## build and run the program benchmark (the whole program on the headless screen)
	bash scripts/run-bench.sh program

soak:           ## the long soak runs: 8 stations x 1,000 saves, 100 killed cascades per backend
	bash scripts/soak.sh

bench-live:     ## build and run the live-list benchmark (another station's change until a list shows it)
	bash scripts/run-bench.sh live

clean:
	rm -rf build
