-- The web menu server's tables and procedure as the menu export uses them: for the tests and
-- the demo. A real server is set up by its own operator; its tables have exactly these columns
-- and no key of their own, so the export finds rows by organisation, canteen and day.
CREATE TABLE jidelnicek (
  ico varchar(10) NOT NULL DEFAULT '',
  oznac char(1) NOT NULL DEFAULT '',
  datum date DEFAULT NULL,
  jidlo int(11) NOT NULL DEFAULT 0,
  text_a text,
  text_b text,
  text_c text,
  alergen_a varchar(254) NOT NULL DEFAULT '',
  alergen_b varchar(254) NOT NULL DEFAULT '',
  alergen_c varchar(254) NOT NULL DEFAULT ''
) ENGINE=InnoDB DEFAULT CHARSET=utf8 COLLATE=utf8_unicode_ci;

CREATE TABLE jidelnicek_pdf (
  ico varchar(10) NOT NULL DEFAULT '',
  datum date DEFAULT NULL,
  PDF longblob
) ENGINE=InnoDB DEFAULT CHARSET=utf8 COLLATE=utf8_unicode_ci;

-- What the server does after an export is its own business; this one records the call.
CREATE TABLE jidelnicek_dopln_volani (
  id int(11) NOT NULL AUTO_INCREMENT,
  ico varchar(10) NOT NULL DEFAULT '',
  radku int(11) NOT NULL DEFAULT 0,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8 COLLATE=utf8_unicode_ci;

CREATE PROCEDURE jidelnicek_dopln(p_ico varchar(10))
  INSERT INTO jidelnicek_dopln_volani (ico, radku) SELECT p_ico, count(*) FROM jidelnicek WHERE ico = p_ico;
