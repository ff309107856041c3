# Front door. Each target installs what it needs first.
.PHONY: run test bench-view bench-browse bench-program bench-live clean

run:            ## build and start the application on its embedded database (ROWS=n: sample data first)
	ROWS=$(ROWS) bash scripts/run-app.sh

test:           ## build and pass every test (sanitizers on, SQLite and PostgreSQL)
	bash scripts/run-tests.sh

bench-view:     ## build and run the view benchmark
	bash scripts/run-bench.sh view

bench-browse:   ## build and run the browse benchmark
	bash scripts/run-bench.sh browse

bench-program:  ## build and run the program benchmark (the whole program on the headless screen)
	bash scripts/run-bench.sh program

bench-live:     ## build and run the live-list benchmark (another station's change until a list shows it)
	bash scripts/run-bench.sh live

clean:
	rm -rf build
