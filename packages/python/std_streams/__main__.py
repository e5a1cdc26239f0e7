"""python -m std_streams prints the program's path."""
import std_streams

print(std_streams.path())
