-- The server accounts Talírka needs, each with no more than it uses. Run once by the server's
-- administrator (mariadb -u root < accounts.sql) after changing the passwords, the databases'
-- names and the hosts ('%' = any computer of the network; a school names its own subnet, for
-- example '192.168.10.%').

-- A workstation ([LogOn] User/Password of talirka.ini): reads and writes the program's data,
-- creates its work table and temporary buffers, adds missing columns at start.
CREATE USER IF NOT EXISTS 'talirka'@'%' IDENTIFIED BY 'změňte-toto-heslo';
GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, ALTER, INDEX, CREATE TEMPORARY TABLES ON `talirka`.* TO 'talirka'@'%';

-- The meal-ordering program's data (ident.obedar_databaze, obedar_user, obedar_heslo): read only.
CREATE USER IF NOT EXISTS 'talirka_obedy'@'%' IDENTIFIED BY 'změňte-i-toto';
GRANT SELECT ON `obedar`.* TO 'talirka_obedy'@'%';

-- The web menu server ([Internet] of talirka.ini): stores the week's menu and its picture and
-- runs the server's completion procedure.
CREATE USER IF NOT EXISTS 'talirka_web'@'%' IDENTIFIED BY 'a-toto-také';
GRANT SELECT, INSERT, UPDATE, EXECUTE ON `obedar`.* TO 'talirka_web'@'%';
