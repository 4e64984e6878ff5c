# The carriers with their reports codes, one line each, ordered by code.

title   "Перевозчики по кодам"
layout  page
paper   210 297
margins 15 10 10 10
font    "DejaVu Sans" 10

band header carriers
  text 0 0 185 6 center bold "Перевозчики"
  text 8 0 150 5 bold "Наименование"
  text 8 155 30 5 right bold "Код"
  hline 14 0 185

band row carriers
  text 0 0 150 5 = trim(NAME)
  text 0 155 30 5 right = KOD_REP
