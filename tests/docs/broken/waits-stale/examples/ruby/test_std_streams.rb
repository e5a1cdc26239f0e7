class StdStreamsTest
  WAIT_S = 5.0
  WAIT_S = 5.0
end
