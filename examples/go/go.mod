module example.com/stdstreams

go 1.19
