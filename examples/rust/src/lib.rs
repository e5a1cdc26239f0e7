//! Nothing to build: the tests in tests/ start std-streams as their child.
