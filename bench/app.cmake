zelca_bench(app_bench app_bench.cpp zelca_app)
